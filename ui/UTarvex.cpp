#include "ui/UTarvex.h"

#include <exception>
#include <iterator>
#include <string_view>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "engine/calculate.h"
#include "report/report_error.h"
#include "report/banner_picture.h"
#include "ui/PictureLoading.h"
#include "ui/TRadioGroup.h"
#include "ui/TUpDown.h"

namespace {

constexpr int kLabelHeight = 13;

QFont WindowFont() {
    // The designed face is an 11-pixel bitmap sans serif. Liberation Sans
    // at the same pixel height is the closest installed face; the general
    // fallback would be much wider and push captions into the value column.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

std::string_view View(const QByteArray& utf8) {
    return {utf8.constData(), static_cast<std::size_t>(utf8.size())};
}

QFont BoldFont(const QFont& regular) {
    QFont bold(regular);
    bold.setBold(true);
    return bold;
}

}  // namespace

void SetAutoSizedText(QLabel* label, const QString& text) {
    label->setText(text);
    label->resize(label->sizeHint().width(), kLabelHeight);
}

TFTarvex::TFTarvex(WindowServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    CreateDesignedControls();
    FormCreate();
}

TFTarvex::~TFTarvex() = default;

// The controls as designed, before the creation handler runs. They take their
// places and texts in FormCreate, after the splash.
void TFTarvex::CreateDesignedControls() {
    setObjectName(QStringLiteral("FTarvex"));

    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    auto makeEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };

    Image1 = makeLabel("Image1");
    Edit1 = makeEdit("Edit1");
    Label1 = makeLabel("Label1");
    Label2 = makeLabel("Label2");
    Edit2 = makeEdit("Edit2");
    Label3 = makeLabel("Label3");
    Edit3 = makeEdit("Edit3");
    Label4 = makeLabel("Label4");
    Label5 = makeLabel("Label5");
    Edit4 = makeEdit("Edit4");
    Label6 = makeLabel("Label6");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Label7 = makeLabel("Label7");
    Edit5 = makeEdit("Edit5");
    Label8 = makeLabel("Label8");
    Label9 = makeLabel("Label9");
    Label10 = makeLabel("Label10");
    Label11 = makeLabel("Label11");
    Label12 = makeLabel("Label12");
    Label13 = makeLabel("Label13");
    Label14 = makeLabel("Label14");
    Label15 = makeLabel("Label15");
    Label16 = makeLabel("Label16");
    Label17 = makeLabel("Label17");
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    UpDown1 = new TUpDown(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    Label18 = makeLabel("Label18");
    Label19 = makeLabel("Label19");
    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));

    // Designed properties the creation handler does not set again.
    Edit1->setText(QStringLiteral("300"));
    Edit2->setText(QStringLiteral("200"));
    Edit3->setText(QStringLiteral("100"));
    ComboBox1->addItems({QStringLiteral("до 30 дней"), QStringLiteral("31-100 дней"),
                         QStringLiteral("не оговорен")});
    N1->setText(QStringLiteral("Вставить ящик из буфера"));
    PopupMenu1->addAction(N1);
    connect(N1, &QAction::triggered, this, [this] { RunHandler([this] { N1Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    RadioGroup1->setItems({QStringLiteral("Трехслойный"), QStringLiteral("Пятислойный")});
    RadioGroup1->setItemIndex(0);
    UpDown1->setRange(0, 100);
    UpDown1->setAssociate(Edit5);
}

void TFTarvex::FormCreate() {
    // 1. The splash, modally, before anything of this window changes.
    services_.runSplash(this);

    // 2. Caption, client size, banner across the client width.
    setWindowTitle(QStringLiteral("Определение характеристик гофрокартона по ГОСТ 9142-2014"));
    setFixedSize(kClientWidth, kClientHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);
    const QFont regular = WindowFont();
    const QFont bold = BoldFont(regular);
    setFont(regular);
    // A menu is a window of its own and does not inherit the form's font.
    PopupMenu1->setFont(regular);

    Image1->setGeometry(0, 0, width(), 98);
    Image1->setScaledContents(true);
    banner_ = tarvex::LoadBannerPicture();
    const QImage banner = tarvex::ui::ToQImage(banner_);
    if (!banner.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(banner));
    }

    // 3. Captions, the spin field and the result rows.
    PlaceLabel(Label1, 8, 104, QStringLiteral("Внутренние размеры гофроящика, мм"), true);
    PlaceLabel(Label2, 8, 120, QStringLiteral("Длина"), false);
    PlaceLabel(Label3, 72, 120, QStringLiteral("Ширина"), false);
    PlaceLabel(Label4, 136, 120, QStringLiteral("Высота"), false);
    Edit1->setGeometry(8, 136, 57, 21);
    Edit2->setGeometry(72, 136, 57, 21);
    Edit3->setGeometry(136, 136, 57, 21);
    PlaceLabel(Label5, 8, 163, QStringLiteral("Масса брутто упаковки с продукцией, кг"), true);
    Edit4->setGeometry(8, 182, 41, 21);
    PlaceLabel(Label6, 372, 104, QStringLiteral("Расчетный коэффициент K"), false);
    PlaceLabel(Label7, 8, 236, QStringLiteral("Число ящиков в штабеле, шт"), true);
    Edit5->setGeometry(8, 254, 57, 21);
    UpDown1->setGeometry(65, 254, 16, 21);
    RadioGroup1->setTitle(QStringLiteral("Тип гофрокартона"));
    RadioGroup1->setFont(bold);
    RadioGroup1->setGeometry(245, 104, 112, 53);

    PlaceLabel(Label8, 8, 310, QStringLiteral("Усилие сопротивления сжатию ящика, Н"), true);
    PlaceLabel(Label10, kValueLeft, 310, QStringLiteral("0"), true);
    PlaceLabel(Label9, 8, 326,
               QStringLiteral("Масса груза, которую может выдержать ящик при штабелировании, кг"),
               true);
    PlaceLabel(Label11, kValueLeft, 326, QStringLiteral("0"), true);
    PlaceLabel(Label12, 8, 342,
               QStringLiteral("Сопротивление торцевому сжатию гофрокартона вдоль гофра, кН/м"),
               true);
    PlaceLabel(Label14, kValueLeft, 342, QStringLiteral("0"), true);
    PlaceLabel(Label13, 8, 358, QStringLiteral("Сопротивление продавливанию, МПа"), true);
    PlaceLabel(Label15, kValueLeft, 358, QStringLiteral("0"), true);
    PlaceLabel(Label16, 8, 374,
               QStringLiteral("Удельное сопротивление разрыву по линии рилевки в поперечном "
                              "направлении кН/м"),
               true);
    PlaceLabel(Label17, kValueLeft, 374, QStringLiteral("0"), true);
    PlaceLabel(Label18, 8, 396, QStringLiteral("Марка гофрокартона"), true);
    PlaceLabel(Label19, kValueLeft, 396, QStringLiteral("-"), true);
    ComboBox1->hide();

    // 4. The scenario boxes get their handler only once they are set up, so
    // that no handler runs while the window is built.
    FCutoutsCheckBox = CreateCheckBox(QStringLiteral("FCutoutsCheckBox"), 122,
                                      QStringLiteral("Имеются высеченные элементы по высоте"));
    connect(FCutoutsCheckBox, &QCheckBox::clicked, this, [this] { ScenarioCheckBoxClick(); });
    FProductLoadCheckBox = CreateCheckBox(QStringLiteral("FProductLoadCheckBox"), 146,
                                          QStringLiteral("Продукция воспринимает нагрузку штабеля"));
    connect(FProductLoadCheckBox, &QCheckBox::clicked, this, [this] { ScenarioCheckBoxClick(); });

    // 5. Gross mass and stack count.
    Edit4->setText(QStringLiteral("3"));
    UpDown1->setPosition(8);

    // 6. The humidity box has no handler of its own.
    FHumidityCheckBox = CreateCheckBox(QStringLiteral("FHumidityCheckBox"), 170,
                                       QStringLiteral("Хранение при влажности 75-80% (K0=1,86)"));
    FHumidityCheckBox->setEnabled(true);
    // Greyed, it would swallow a right click instead of passing it on.
    FHumidityCheckBox->installEventFilter(this);

    // 7. Buttons and the value column.
    Button1->setText(QStringLiteral("Расчет"));
    Button1->setGeometry(740, 122, 75, 25);
    Button2->setText(QStringLiteral("Закрыть"));
    Button2->setGeometry(818, 122, 75, 25);
    for (QLabel* value : {Label10, Label11, Label14, Label15, Label17, Label19}) {
        value->move(kValueLeft, value->y());
    }

    // 8. The report button.
    FReportButton = new QPushButton(QStringLiteral("Отчет PDF"), this);
    FReportButton->setObjectName(QStringLiteral("FReportButton"));
    FReportButton->setGeometry(740, 414, 156, 25);
    connect(FReportButton, &QPushButton::clicked, this,
            [this] { RunHandler([this] { ReportButtonClick(); }); });

    // Tab order: the designed controls, then the ones created above in the
    // order of their creation. The hidden list and the arrows never take the
    // focus; in the board-type group only the selected item does.
    QWidget* const order[] = {Edit1,   Edit2,   Edit3,   Edit4,
                              ComboBox1, Edit5, Button1, UpDown1,
                              Button2, RadioGroup1->button(0), RadioGroup1->button(1),
                              FCutoutsCheckBox, FProductLoadCheckBox, FHumidityCheckBox,
                              FReportButton};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
    Edit1->setFocus();

    ReadDecimalSeparator();
}

QCheckBox* TFTarvex::CreateCheckBox(const QString& name, int top, const QString& text) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setGeometry(372, top, 350, 17);
    box->setChecked(false);
    return box;
}

void TFTarvex::PlaceLabel(QLabel* label, int left, int top, const QString& text, bool bold) {
    label->setFont(bold ? BoldFont(font()) : font());
    label->move(left, top);
    SetAutoSizedText(label, text);
}

void TFTarvex::ReadDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    decimalSeparator_ = point.isEmpty() ? U'.' : point.toUcs4().constFirst();
}

void TFTarvex::Button1Click() { RunCalculation(); }

bool TFTarvex::RunCalculation() {
    try {
        const QByteArray length = Edit1->text().toUtf8();
        const QByteArray width = Edit2->text().toUtf8();
        const QByteArray height = Edit3->text().toUtf8();
        const QByteArray grossMass = Edit4->text().toUtf8();
        const tarvex::BoxInput input = tarvex::ReadBoxInput(
            View(length), View(width), View(height), View(grossMass), UpDown1->position(), RadioGroup1->itemIndex(),
            FCutoutsCheckBox->isChecked(), FProductLoadCheckBox->isChecked(),
            FHumidityCheckBox->isChecked(), decimalSeparator_);

        tarvex::CalcResult result;
        // The texts filled before a failing step are shown too, then the error.
        auto writeResults = [&] {
            const std::pair<QLabel*, const std::string*> targets[] = {
                {Label10, &result.compressionForceText}, {Label11, &result.stackMassText},
                {Label14, &result.edgeCrushText},        {Label15, &result.burstText},
                {Label17, &result.tearText},             {Label19, &result.gradeText}};
            for (const auto& [label, text] : targets) {
                if (!text->empty()) {
                    SetAutoSizedText(label, QString::fromStdString(*text));
                }
            }
        };
        try {
            tarvex::Calculate(input, decimalSeparator_, result);
        } catch (...) {
            writeResults();
            throw;
        }
        writeResults();
        return true;
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

void TFTarvex::Button2Click() { close(); }

void TFTarvex::ScenarioCheckBoxClick() {
    if (FHumidityCheckBox != nullptr && FProductLoadCheckBox != nullptr) {
        FHumidityCheckBox->setEnabled(!FProductLoadCheckBox->isChecked());
    }
}

void TFTarvex::ShowError(const QString& message) {
    QString text = message;
    // The standard error box ends every sentence: a full stop is added when
    // the last character sorts after "." (UTF-16 code units compared).
    if (!text.isEmpty() && text.back().unicode() > u'.') {
        text += u'.';
    }
    services_.showError(this, text);
}

template <typename Handler>
void TFTarvex::RunHandler(Handler handler) {
    // tarvex::CalcError and tarvex::ReportError both derive from std::exception
    // and carry the message the user sees.
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError(QStringLiteral("Unknown error"));
    }
}

void TFTarvex::contextMenuEvent(QContextMenuEvent* event) {
    // Controls without a menu of their own pass the event up to here; popup()
    // does not block, unlike exec().
    PopupMenu1->popup(event->globalPos());
    event->accept();
}

bool TFTarvex::eventFilter(QObject* watched, QEvent* event) {
    // A disabled control drops its context menu request instead of passing it
    // to the window; the greyed humidity box offers the window's menu all
    // the same, like any control without a menu of its own.
    if (event->type() == QEvent::ContextMenu && watched == FHumidityCheckBox &&
        !FHumidityCheckBox->isEnabled()) {
        PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFTarvex::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        ReadDecimalSeparator();
    }
    QWidget::changeEvent(event);
}

void TFTarvex::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_ && isWindow()) {
        placed_ = true;
        if (const QScreen* shown = screen()) {
            const QRect area = shown->availableGeometry();
            move(area.x() + (area.width() - width()) / 2,
                 area.y() + (area.height() - height()) / 2);
        }
    }
}

void TFTarvex::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The banner follows the window's width; nothing else moves.
    if (Image1 != nullptr) {
        Image1->resize(width(), Image1->height());
    }
}
