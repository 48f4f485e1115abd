#pragma once

#include <QWidget>

#include "report/jpeg_codec.h"
#include "ui/WindowServices.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TRadioGroup;
class TUpDown;

// The main window: the inputs of one calculation, its six results, and the
// buttons "Расчет", "Закрыть" and "Отчет PDF". Every control keeps its design
// name as its object name, so that it can be found by name.
class TFTarvex : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 900;
    static constexpr int kClientHeight = 445;
    static constexpr int kValueLeft = 742;

    // Shows the splash (through `services`) before anything of the window is set.
    explicit TFTarvex(WindowServices& services, QWidget* parent = nullptr);
    ~TFTarvex() override;

    // Designed controls, in their design order.
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QPushButton* Button1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    QPushButton* Button2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    TRadioGroup* RadioGroup1 = nullptr;
    QLabel* Image1 = nullptr;

    // Handlers.
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void ScenarioCheckBoxClick();
    // The report: calculation, save dialog, page, file, desktop (UTarvexReport.cpp).
    void ReportButtonClick();
    // Draws the report page and writes it to `fileName` (UTarvexReport.cpp).
    void RenderReport(const QString& fileName);
    // Pastes the three box dimensions from the clipboard (UTarvexClipboard.cpp).
    void N1Click();

    WindowServices& services() const { return services_; }
    // The banner picture as decoded at start; null when it could not be read.
    const tarvex::RgbImage& bannerImage() const { return banner_; }
    // The locale's decimal separator as the engine gets it.
    char32_t decimalSeparator() const { return decimalSeparator_; }

    // The one place that shows an error to the user: the standard error box
    // with the message, a full stop added when its last character sorts
    // after ".".
    void ShowError(const QString& message);

    QPushButton* reportButton() const { return FReportButton; }
    QCheckBox* humidityCheckBox() const { return FHumidityCheckBox; }
    QCheckBox* cutoutsCheckBox() const { return FCutoutsCheckBox; }
    QCheckBox* productLoadCheckBox() const { return FProductLoadCheckBox; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs one calculation as "Расчет" does and writes the results; on an
    // error shows it and returns false, so that a caller can stop.
    bool RunCalculation();
    // Runs a handler, showing any error that escapes it: no exception may
    // cross Qt's event loop.
    template <typename Handler>
    void RunHandler(Handler handler);

    void CreateDesignedControls();
    QCheckBox* CreateCheckBox(const QString& name, int top, const QString& text);
    void PlaceLabel(QLabel* label, int left, int top, const QString& text, bool bold);
    void ReadDecimalSeparator();

    WindowServices& services_;
    tarvex::RgbImage banner_;
    char32_t decimalSeparator_ = U'.';
    bool placed_ = false;

    QPushButton* FReportButton = nullptr;
    QCheckBox* FHumidityCheckBox = nullptr;
    QCheckBox* FCutoutsCheckBox = nullptr;
    QCheckBox* FProductLoadCheckBox = nullptr;
};

// Sets a label's text and sizes it to that text, 13 pixels high.
void SetAutoSizedText(QLabel* label, const QString& text);
