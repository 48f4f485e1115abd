// The main window's controls: created before the splash, placed after it.
#include <iterator>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "engine/result_captions.h"
#include "engine/calc_types.h"
#include "engine/stack_count.h"
#include "ui/board_type_group.h"
#include "ui/main_window.h"
#include "ui/stack_spinner.h"

namespace {

QString BoardName(tarvex::BoardType type) {
    const std::string_view name = tarvex::BoardTypeName(type);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

constexpr int kLabelHeight = 13;
// A label's width in the layout table: sized to its text.
constexpr int kAutoWidth = -1;

enum class Face { Regular, Bold };

// One row of the layout table.
struct Placement {
    QWidget* control;
    int left, top, width, height;
    const char* text;  // UTF-8; nullptr where the control shows no text of its own
    Face face;
};

// A result label's caption in the layout table: a literal, so it ends in NUL.
const char* Caption(std::string tarvex::ResultTexts::*text) {
    return tarvex::CaptionOf(text).caption.data();
}

QFont WindowFont() {
    // The designed face is an 11-pixel bitmap sans serif. Liberation Sans
    // at the same pixel height is the closest installed face; the general
    // fallback would be much wider and push captions into the value column.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont BoldFont(const QFont& regular) {
    QFont bold(regular);
    bold.setBold(true);
    return bold;
}

template <typename Control>
Control* Make(QWidget* parent, const char* objectName) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(objectName));
    return control;
}

}  // namespace

void SetAutoSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    label->resize(label->sizeHint().width(), kLabelHeight);
}

// Every control exists from here on, named by its design name; none has a
// place, a text or a handler yet.
void MainWindow::createControls() {
    setObjectName(QStringLiteral("FTarvex"));
    banner_ = Make<QLabel>(this, "Image1");
    lengthEdit_ = Make<QLineEdit>(this, "Edit1");
    dimensionsCaption_ = Make<QLabel>(this, "Label1");
    lengthCaption_ = Make<QLabel>(this, "Label2");
    widthEdit_ = Make<QLineEdit>(this, "Edit2");
    widthCaption_ = Make<QLabel>(this, "Label3");
    heightEdit_ = Make<QLineEdit>(this, "Edit3");
    heightCaption_ = Make<QLabel>(this, "Label4");
    grossMassCaption_ = Make<QLabel>(this, "Label5");
    grossMassEdit_ = Make<QLineEdit>(this, "Edit4");
    coefficientCaption_ = Make<QLabel>(this, "Label6");
    storagePeriodList_ = Make<QComboBox>(this, "ComboBox1");
    stackCaption_ = Make<QLabel>(this, "Label7");
    stackEdit_ = Make<QLineEdit>(this, "Edit5");
    forceCaption_ = Make<QLabel>(this, "Label8");
    stackMassCaption_ = Make<QLabel>(this, "Label9");
    forceValue_ = Make<QLabel>(this, "Label10");
    stackMassValue_ = Make<QLabel>(this, "Label11");
    edgeCrushCaption_ = Make<QLabel>(this, "Label12");
    burstCaption_ = Make<QLabel>(this, "Label13");
    edgeCrushValue_ = Make<QLabel>(this, "Label14");
    burstValue_ = Make<QLabel>(this, "Label15");
    tearCaption_ = Make<QLabel>(this, "Label16");
    tearValue_ = Make<QLabel>(this, "Label17");
    calculateButton_ = Make<QPushButton>(this, "Button1");
    stackSpinner_ = Make<StackSpinner>(this, "UpDown1");
    closeButton_ = Make<QPushButton>(this, "Button2");
    contextMenu_ = Make<QMenu>(this, "PopupMenu1");
    // The context menu's items keep the designer's names N1-N4 (see main_window.h).
    pasteBoxSizeAction_ = Make<QAction>(this, "N1");
    marginsAction_ = Make<QAction>(this, "N2");
    openTableAction_ = Make<QAction>(this, "N3");
    noteAction_ = Make<QAction>(this, "N4");
    gradeCaption_ = Make<QLabel>(this, "Label18");
    gradeValue_ = Make<QLabel>(this, "Label19");
    boardTypeGroup_ = Make<BoardTypeGroup>(this, "RadioGroup1");
    cutoutsBox_ = Make<QCheckBox>(this, "FCutoutsCheckBox");
    productLoadBox_ = Make<QCheckBox>(this, "FProductLoadCheckBox");
    humidityBox_ = Make<QCheckBox>(this, "FHumidityCheckBox");
    reportButton_ = Make<QPushButton>(this, "FReportButton");
}

// The window as the user first sees it. Positions are client-area pixels
// and do not scale with the screen's dpi.
void MainWindow::layOut() {
    setUpWindow();
    placeControls();
    setStartValues();
    fillContextMenu();
    nameForScreenReaders();
}

// The caption, the size, the background and the font.
void MainWindow::setUpWindow() {
    setWindowTitle(QStringLiteral("Определение характеристик гофрокартона по ГОСТ 9142-2014"));
    // Maximising is allowed; the layout itself never shrinks or grows.
    setMinimumSize(kClientWidth, kClientHeight);
    resize(kClientWidth, kClientHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    setFont(WindowFont());
    // A menu is a window of its own and does not inherit the form's font.
    contextMenu_->setFont(WindowFont());
}

// Every control's place, face and text of its own, from one table.
void MainWindow::placeControls() {
    const QFont regular = WindowFont();
    const QFont bold = BoldFont(regular);
    // clang-format off
    const Placement table[] = {
        // control            left  top  width  height  text  face
        {banner_, 0, 0, kClientWidth, kBannerHeight, nullptr, Face::Regular},
        {dimensionsCaption_, 8, 104, kAutoWidth, 13, "Внутренние размеры гофроящика, мм", Face::Bold},
        {lengthCaption_, 8, 120, kAutoWidth, 13, "Длина", Face::Regular},
        {widthCaption_, 72, 120, kAutoWidth, 13, "Ширина", Face::Regular},
        {heightCaption_, 136, 120, kAutoWidth, 13, "Высота", Face::Regular},
        {lengthEdit_, 8, 136, 57, 21, "300", Face::Regular},
        {widthEdit_, 72, 136, 57, 21, "200", Face::Regular},
        {heightEdit_, 136, 136, 57, 21, "100", Face::Regular},
        {grossMassCaption_, 8, 163, kAutoWidth, 13, "Масса брутто упаковки с продукцией, кг", Face::Bold},
        {grossMassEdit_, 8, 182, 41, 21, "3", Face::Regular},
        {stackCaption_, 8, 236, kAutoWidth, 13, "Число ящиков в штабеле, шт", Face::Bold},
        {stackEdit_, 8, 254, 57, 21, nullptr, Face::Regular},  // the spinner writes it
        {stackSpinner_, 65, 254, 16, 21, nullptr, Face::Regular},
        {boardTypeGroup_, 245, 104, 112, 53, nullptr, Face::Bold},
        {coefficientCaption_, 372, 104, kAutoWidth, 13, "Расчетный коэффициент K", Face::Regular},
        {cutoutsBox_, 372, 122, 350, 17, "Имеются высеченные элементы по высоте", Face::Regular},
        {productLoadBox_, 372, 146, 350, 17, "Продукция воспринимает нагрузку штабеля", Face::Regular},
        {humidityBox_, 372, 170, 350, 17, "Хранение при влажности 75-80% (K0=1,86)", Face::Regular},
        {calculateButton_, 740, 122, 75, 25, "Расчет", Face::Regular},
        {closeButton_, 818, 122, 75, 25, "Закрыть", Face::Regular},
        {forceCaption_, 8, 310, kAutoWidth, 13, Caption(&tarvex::ResultTexts::compressionForceText), Face::Bold},
        {forceValue_, kValueLeft, 310, kAutoWidth, 13, "0", Face::Bold},
        {stackMassCaption_, 8, 326, kAutoWidth, 13, Caption(&tarvex::ResultTexts::stackMassText), Face::Bold},
        {stackMassValue_, kValueLeft, 326, kAutoWidth, 13, "0", Face::Bold},
        {edgeCrushCaption_, 8, 342, kAutoWidth, 13, Caption(&tarvex::ResultTexts::edgeCrushText), Face::Bold},
        {edgeCrushValue_, kValueLeft, 342, kAutoWidth, 13, "0", Face::Bold},
        {burstCaption_, 8, 358, kAutoWidth, 13, Caption(&tarvex::ResultTexts::burstText), Face::Bold},
        {burstValue_, kValueLeft, 358, kAutoWidth, 13, "0", Face::Bold},
        {tearCaption_, 8, 374, kAutoWidth, 13, Caption(&tarvex::ResultTexts::tearText), Face::Bold},
        {tearValue_, kValueLeft, 374, kAutoWidth, 13, "0", Face::Bold},
        {gradeCaption_, 8, 396, kAutoWidth, 13, Caption(&tarvex::ResultTexts::gradeText), Face::Bold},
        {gradeValue_, kValueLeft, 396, kAutoWidth, 13, "-", Face::Bold},
        {reportButton_, 740, 414, 156, 25, "Отчет PDF", Face::Regular},
    };
    // clang-format on
    for (const Placement& row : table) {
        row.control->setFont(row.face == Face::Bold ? bold : regular);
        if (auto* label = qobject_cast<QLabel*>(row.control); label != nullptr && row.text) {
            label->move(row.left, row.top);
            SetAutoSizedText(label, QString::fromUtf8(row.text));
            continue;
        }
        row.control->setGeometry(row.left, row.top, row.width, row.height);
        if (row.text == nullptr) continue;
        if (auto* edit = qobject_cast<QLineEdit*>(row.control)) {
            edit->setText(QString::fromUtf8(row.text));
        } else if (auto* button = qobject_cast<QAbstractButton*>(row.control)) {
            button->setText(QString::fromUtf8(row.text));
        }
    }
}

// The banner picture, the stack count, the board type and the scenario boxes
// as a new calculation starts.
void MainWindow::setStartValues() {
    banner_->setScaledContents(true);
    if (!bannerImage_.isNull()) {
        banner_->setPixmap(QPixmap::fromImage(bannerImage_));
    }

    stackSpinner_->setAssociate(stackEdit_);
    stackSpinner_->setPosition(tarvex::kDefaultStackCount);

    boardTypeGroup_->setTitle(QStringLiteral("Тип гофрокартона"));
    boardTypeGroup_->setItems(
        {BoardName(tarvex::BoardType::ThreeLayer), BoardName(tarvex::BoardType::FiveLayer)});
    boardTypeGroup_->setItemIndex(0);

    // No storage period is asked for: the list exists, hidden, and nothing reads it.
    storagePeriodList_->addItems({QStringLiteral("до 30 дней"), QStringLiteral("31-100 дней"),
                                  QStringLiteral("не оговорен")});
    storagePeriodList_->hide();

    for (QCheckBox* box : {cutoutsBox_, productLoadBox_, humidityBox_}) {
        box->setChecked(false);
        box->setEnabled(true);
    }
}

void MainWindow::fillContextMenu() {
    pasteBoxSizeAction_->setText(QStringLiteral("Вставить ящик из буфера"));
    contextMenu_->addAction(pasteBoxSizeAction_);
    marginsAction_->setText(QStringLiteral("Запас прочности по маркам…"));
    contextMenu_->addAction(marginsAction_);
    openTableAction_->setText(QStringLiteral("Открыть таблицу…"));
    contextMenu_->addAction(openTableAction_);
    noteAction_->setText(QStringLiteral("Расчетная записка PDF…"));
    contextMenu_->addAction(noteAction_);
}

void MainWindow::nameForScreenReaders() {
    // A screen reader names each input and value by the caption beside it.
    // clang-format off
    const std::pair<QLabel*, QWidget*> captioned[] = {
        {lengthCaption_, lengthEdit_},       {widthCaption_, widthEdit_},
        {heightCaption_, heightEdit_},       {grossMassCaption_, grossMassEdit_},
        {stackCaption_, stackEdit_},         {forceCaption_, forceValue_},
        {stackMassCaption_, stackMassValue_}, {edgeCrushCaption_, edgeCrushValue_},
        {burstCaption_, burstValue_},        {tearCaption_, tearValue_},
        {gradeCaption_, gradeValue_}};
    // clang-format on
    for (const auto& [caption, control] : captioned) {
        control->setAccessibleName(caption->text());
        if (qobject_cast<QLineEdit*>(control) != nullptr) {
            caption->setBuddy(control);
        }
    }
    stackSpinner_->setAccessibleName(QStringLiteral("Изменить число ящиков в штабеле"));
}

void MainWindow::setTabOrderAndFocus() {
    // The designed controls, then the check boxes and the report button. The
    // hidden list and the arrows never take the focus; in the board-type
    // group only the selected item does.
    QWidget* const order[] = {lengthEdit_,
                              widthEdit_,
                              heightEdit_,
                              grossMassEdit_,
                              storagePeriodList_,
                              stackEdit_,
                              calculateButton_,
                              stackSpinner_,
                              closeButton_,
                              boardTypeGroup_->button(0),
                              boardTypeGroup_->button(1),
                              cutoutsBox_,
                              productLoadBox_,
                              humidityBox_,
                              reportButton_};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    lengthEdit_->setFocus();
}
