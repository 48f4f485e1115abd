// The main window: start state, layout, tab order, "Расчет" and its errors,
// Enter, accessible names, maximising, the spin field, the enabling rule of
// the humidity box, the context menu. Controls are looked up by their design
// names on purpose: tests and automation rely on those object names.
#include <memory>
#include <string>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "assets/asset_resources.h"
#include "ui/board_type_group.h"
#include "ui/stack_spinner.h"
#include "ui/main_window.h"
#include "tests/ui/window_fixture.h"

// Drives the real window through synthetic mouse, key and context menu events and compares what
// its controls show with fixed tables. Qt Test runs the private slots in order of declaration, and
// a slot with a matching _data function once per row, with init() and cleanup() around each run,
// so a test may change any control without restoring it. The fixture supplies window_ and
// services_, the latter recording splash runs and error texts. Calculation tests share one
// pattern: set the inputs, call markValueLabels(), trigger the calculation, then read
// valueTexts(), where kUntouched stands for a label the run did not write.
class MainWindowTest : public QObject, private WindowFixture {
    Q_OBJECT

private:
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }

    // A simulated click passes through the button's own mouse handling and is delivered before the
    // call returns, so the value labels and the recorded errors can be read on the next line.
    void clickCalculate() { QTest::mouseClick(window_->calculateButton(), Qt::LeftButton); }

private slots:
    // Runs once for the whole class, before the first init(). Process-wide state belongs here, and
    // a test that changes such state has to put it back, because init() renews only the window.
    void initTestCase() { setUpSuite(); }

    // Runs before each test function and again before each data row, so typed texts, checked boxes
    // and the spin position never carry over from one row to the next.
    void init() {
        openWindow();
        QApplication::setActiveWindow(window_.get());
        // The focus checks need this wait: QApplication::focusWidget() is null while no window of
        // the program is active, and activation reaches the program asynchronously from the window
        // system.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { closeWindow(); }

    // Checks the state directly after opening, so nothing is clicked or typed first. The one
    // change made here, clearing the board type, is undone by the fresh window of the next test.
    void startsWithSplashAndWindowProperties() {
        QCOMPARE(services_->splashRuns, 1);
        // The splash comes first: nothing of the window was set while it was up.
        QCOMPARE(services_->titleDuringSplash, QString());
        QCOMPARE(window_->windowTitle(),
                 QStringLiteral("Определение характеристик гофрокартона по ГОСТ 9142-2014"));
        QCOMPARE(window_->size(), QSize(900, 445));
        QCOMPARE(window_->palette().color(QPalette::Window),
                 window_->palette().color(QPalette::Button));
        // pixelSize() returns -1 for a font set in points, so this also proves the size was given
        // in pixels, which keeps the fixed pixel layout independent of the screen's resolution
        // setting.
        QCOMPARE(window_->font().pixelSize(), 11);
        // The comma matters beyond this line: the expected results in the other tables, such as
        // "617,4", are written with it, and number texts typed with a point are expected to fail.
        QCOMPARE(window_->decimalSeparator(), U',');
        QVERIFY(window_->services().now() == services_->fixedNow);

        auto* combo = child<QComboBox>("ComboBox1");
        // The box is filled but hidden, so its items can be checked only through the object and a
        // user never sees them.
        QVERIFY(!combo->isVisible());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("до 30 дней"));
        QCOMPARE(combo->itemText(1), QStringLiteral("31-100 дней"));
        QCOMPARE(combo->itemText(2), QStringLiteral("не оговорен"));

        auto* group = child<BoardTypeGroup>("RadioGroup1");
        QCOMPARE(group->geometry(), QRect(245, 104, 112, 53));
        QCOMPARE(group->title(), QStringLiteral("Тип гофрокартона"));
        QVERIFY(group->font().bold());
        QCOMPARE(group->count(), 2);
        QCOMPARE(group->button(0)->text(), QStringLiteral("Трехслойный"));
        QCOMPARE(group->button(1)->text(), QStringLiteral("Пятислойный"));
        QVERIFY(group->button(0)->font().bold());
        QCOMPARE(group->itemIndex(), 0);
        QCOMPARE(group->itemText(), QStringLiteral("Трехслойный"));
        // Index -1 means no item is selected. The text must then be empty rather than that of the
        // item chosen last, and the call must really uncheck the button although a radio group
        // normally keeps one checked.
        group->setItemIndex(-1);
        QCOMPARE(group->itemIndex(), -1);
        QCOMPARE(group->itemText(), QString());
        // Both items fit inside the frame.
        for (int i = 0; i < 2; ++i) {
            // A button's geometry is given in its parent's coordinates, and rect() is the group's
            // own area starting at 0,0. The comparison is therefore valid only while the buttons
            // are direct children of the group.
            QVERIFY(group->rect().contains(group->button(i)->geometry()));
        }

        auto* upDown = child<StackSpinner>("UpDown1");
        // The arrows touch the right edge of Edit5: that edit starts at 8 and is 57 wide, and 8 +
        // 57 = 65. Top 254 and height 21 are the same for both, so moving one means moving the
        // other.
        QCOMPARE(upDown->geometry(), QRect(65, 254, 16, 21));
        QCOMPARE(upDown->focusPolicy(), Qt::NoFocus);
        // Agrees with the "8" that the layout table expects in Edit5. The range 0 to 100 checked
        // next is what the typed-text and arrow tests rely on at their bounds.
        QCOMPARE(upDown->position(), 8);
        QCOMPARE(upDown->minimum(), 0);
        QCOMPARE(upDown->maximum(), 100);

        for (const char* name : {"FCutoutsCheckBox", "FProductLoadCheckBox", "FHumidityCheckBox"}) {
            QVERIFY2(!box(name)->isChecked(), name);
            QVERIFY2(box(name)->isEnabled(), name);
        }

        // The banner: the compiled-in picture, stretched over the top.
        auto* image = label("Image1");
        // The label is 900 x 98 while the picture stays 959 x 173, so the picture is squeezed by
        // different factors in width and height. The pixmap keeps its full size and the scaling
        // happens when the label is painted.
        QCOMPARE(image->geometry(), QRect(0, 0, 900, 98));
        QCOMPARE(window_->bannerImage().size(), QSize(959, 173));
        QVERIFY(image->hasScaledContents());
        QCOMPARE(image->pixmap().size(), QSize(959, 173));

        // Comparing the whole list of pointers fixes the order as well as the content: an added
        // item, a separator or a swap makes this fail, even if the texts below are still right.
        QCOMPARE(window_->contextMenu()->actions(),
                 (QList<QAction*>{window_->pasteBoxSizeAction(), window_->marginsAction(),
                                  window_->openTableAction(), window_->addToTableAction(),
                                  window_->noteAction()}));
        QCOMPARE(window_->pasteBoxSizeAction()->text(), QStringLiteral("Вставить ящик из буфера"));
        QVERIFY(window_->pasteBoxSizeAction()->shortcut().isEmpty());
        QCOMPARE(window_->marginsAction()->text(), QStringLiteral("Запас прочности по маркам…"));
        QCOMPARE(window_->marginsAction()->objectName(), QStringLiteral("N2"));
        QCOMPARE(window_->openTableAction()->text(), QStringLiteral("Открыть таблицу…"));
        QCOMPARE(window_->openTableAction()->objectName(), QStringLiteral("N3"));
        QCOMPARE(window_->noteAction()->text(), QStringLiteral("Расчетная записка PDF…"));
        QCOMPARE(window_->noteAction()->objectName(), QStringLiteral("N4"));

        // Typing can start in the length field without a click. The tab order test walks from the
        // same control.
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    }

    // Each row gives a control's design name, place, text and weight. Labels pass -1 as width
    // because their extent depends on the font in use; edits, buttons and check boxes have exact
    // widths.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");  // width -1: sized to the text
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");

        // Object names are plain ASCII and are read as Latin-1, while the Cyrillic captions must
        // be decoded as UTF-8, or each letter would turn into two wrong characters.
        auto row = [](const char* name, int left, int top, int width, int height, const char* text,
                      bool bold) {
            QTest::newRow(name) << QString::fromLatin1(name) << QRect(left, top, width, height)
                                << QString::fromUtf8(text) << bold;
        };
        row("Label1", 8, 104, -1, 13, "Внутренние размеры гофроящика, мм", true);
        row("Label2", 8, 120, -1, 13, "Длина", false);
        row("Label3", 72, 120, -1, 13, "Ширина", false);
        row("Label4", 136, 120, -1, 13, "Высота", false);
        row("Edit1", 8, 136, 57, 21, "300", false);
        row("Edit2", 72, 136, 57, 21, "200", false);
        row("Edit3", 136, 136, 57, 21, "100", false);
        row("Label5", 8, 163, -1, 13, "Масса брутто упаковки с продукцией, кг", true);
        row("Edit4", 8, 182, 41, 21, "3", false);
        row("Label7", 8, 236, -1, 13, "Число ящиков в штабеле, шт", true);
        // This text and the spin position are two views of one number. A new start value has to be
        // changed here, in the position check of the start state and in the expected results,
        // which are worked out for a stack of 8.
        row("Edit5", 8, 254, 57, 21, "8", false);
        row("Label6", 372, 104, -1, 13, "Расчетный коэффициент K", false);
        row("FCutoutsCheckBox", 372, 122, 350, 17, "Имеются высеченные элементы по высоте", false);
        row("FProductLoadCheckBox", 372, 146, 350, 17, "Продукция воспринимает нагрузку штабеля",
            false);
        row("FHumidityCheckBox", 372, 170, 350, 17, "Хранение при влажности 75-80% (K0=1,86)",
            false);
        row("Button1", 740, 122, 75, 25, "Расчет", false);
        row("Button2", 818, 122, 75, 25, "Закрыть", false);
        row("Label8", 8, 310, -1, 13, "Усилие сопротивления сжатию ящика, Н", true);
        // The six value labels share the left edge 742 and start as "0", or "-" for the grade.
        // They are sized to their text, so a caption in the column to the left must end before
        // 742.
        row("Label10", 742, 310, -1, 13, "0", true);
        row("Label9", 8, 326, -1, 13,
            "Масса груза, которую может выдержать ящик при штабелировании, кг", true);
        row("Label11", 742, 326, -1, 13, "0", true);
        row("Label12", 8, 342, -1, 13,
            "Сопротивление торцевому сжатию гофрокартона вдоль гофра, кН/м", true);
        row("Label14", 742, 342, -1, 13, "0", true);
        row("Label13", 8, 358, -1, 13, "Сопротивление продавливанию, МПа", true);
        row("Label15", 742, 358, -1, 13, "0", true);
        row("Label16", 8, 374, -1, 13,
            "Удельное сопротивление разрыву по линии рилевки в поперечном направлении кН/м", true);
        row("Label17", 742, 374, -1, 13, "0", true);
        row("Label18", 8, 396, -1, 13, "Марка гофрокартона", true);
        row("Label19", 742, 396, -1, 13, "-", true);
        row("FReportButton", 740, 414, 156, 25, "Отчет PDF", false);
    }

    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);

        // Searched as a plain QWidget, since the table mixes labels, edits, check boxes and
        // buttons. A name that does not exist gives null and must stop the row before the pointer
        // is used.
        auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        QVERIFY(widget->isVisible());
        QCOMPARE(widget->pos(), geometry.topLeft());
        QCOMPARE(widget->height(), geometry.height());
        // A QRect built with width -1 keeps it: width() returns -1 again, and topLeft() and
        // height() are unaffected. That is why the marker can travel inside the rectangle and the
        // checks above need no special case.
        if (geometry.width() >= 0) {
            QCOMPARE(widget->width(), geometry.width());
        } else {
            // Sized to its text (the hint rounds the text's extent up).
            const int advance = widget->fontMetrics().horizontalAdvance(text);
            // With a text 100 pixels wide, label widths from 100 to 103 pass. Narrower would cut
            // the text off; wider would mean the label was not fitted to it.
            QVERIFY2(
                widget->width() >= advance && widget->width() <= advance + 3,
                qPrintable(QStringLiteral("width %1, text %2").arg(widget->width()).arg(advance)));
        }
        QCOMPARE(widget->font().bold(), bold);
        QCOMPARE(widget->font().pixelSize(), 11);
        // Labels, line edits and buttons all publish a Qt property called "text", so a lookup by
        // name serves every row without casting to the concrete class.
        QCOMPARE(widget->property("text").toString(), text);
    }

    // Covers Return in each of the five edits, the keypad key, and failing inputs. Key_Return and
    // Key_Enter are different key codes, so a handler for only one of them would fail a row here.
    void enterCalculates_data() {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("width");  // typed into Edit2 first
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("error");

        // Results for the unchanged start values. The first is the force: 9.8 * 3 * 3 * (8 - 1) =
        // 617.4, as in the formula given in spinTypedText().
        const QStringList startResults{"617,4", "50,6", "2,2", "1,1", "8", "Т-24"};
        const QString u = kUntouched;
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
            QTest::addRow("Return in %s", name) << QString::fromLatin1(name) << int(Qt::Key_Return)
                                                << "200" << startResults << QString();
        }
        QTest::newRow("keypad Enter")
            << "Edit4" << int(Qt::Key_Enter) << "200" << startResults << QString();
        QTest::newRow("Return with a bad width shows its error")
            << "Edit5" << int(Qt::Key_Return) << "abc" << QStringList{u, u, u, u, u, u}
            << QStringLiteral("'abc' is not a valid floating point value.");
        // what() would end at the NUL; the box shows the whole message.
        const QString withNul = QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2");
        QTest::newRow("Return with a NUL in the width: the whole message")
            << "Edit1" << int(Qt::Key_Return) << withNul << QStringList{u, u, u, u, u, u}
            << "'" + withNul + "' is not a valid floating point value.";
        // Force and mass are written before the division by the width is reached, so those two
        // labels hold results and the other four keep their mark. The texts already written are
        // not taken back when the error comes.
        QTest::newRow("Return with width 0: texts reached, then the error")
            << "Edit1" << int(Qt::Key_Return) << "0" << QStringList{"617,4", "50,6", u, u, u, u}
            << QStringLiteral("Floating point division by zero.");
    }

    // Presses the key in one edit and checks that this equals a single click on the button: the
    // same texts, at most one error, and no side effect on the inputs or the focus.
    void enterCalculates() {
        QFETCH(QString, editName);
        QFETCH(int, key);
        QFETCH(QString, width);
        QFETCH(QStringList, values);
        QFETCH(QString, error);

        edit("Edit2")->setText(width);
        // Marking comes after the width is set and before the key, so any label that no longer
        // carries the mark was written by the calculation this key started.
        markValueLabels();
        QLineEdit* target = window_->findChild<QLineEdit*>(editName);
        QVERIFY(target != nullptr);
        target->setFocus();
        QStringList inputs;
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
            inputs << edit(name)->text();
        }
        // The spy counts only signals emitted after it is created. Two clicks would leave the same
        // label texts, so without the count a double calculation would show only in the error
        // rows.
        QSignalSpy clicks(window_->calculateButton(), &QPushButton::clicked);
        QTest::keyClick(target, Qt::Key(key));

        // Exactly one click on "Расчет": the same results, the same error.
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(valueTexts(), values);
        // The list must match as a whole: a row without an error requires that no box was shown,
        // and a row with one requires exactly one box, not the same message twice.
        QCOMPARE(services_->errors, error.isEmpty() ? QStringList() : QStringList{error});
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(edit(("Edit" + std::to_string(i + 1)).c_str())->text(), inputs[i]);
        }
        // The calculation must not pull the focus to the button or leave it lost after an error
        // box, so the user can correct the number and press the key again.
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // Edits and value labels are expected to be announced by their captions, and check boxes and
    // buttons by their own text. When a caption in the layout table changes, the matching row here
    // has to change as well.
    void accessibleNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        auto row = [](const char* name, const char* spoken) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(spoken);
        };
        row("Edit1", "Длина");
        row("Edit2", "Ширина");
        row("Edit3", "Высота");
        row("Edit4", "Масса брутто упаковки с продукцией, кг");
        row("Edit5", "Число ящиков в штабеле, шт");
        // The arrows have no text and no caption of their own, so this wording exists only as an
        // accessible name.
        row("UpDown1", "Изменить число ящиков в штабеле");
        row("FCutoutsCheckBox", "Имеются высеченные элементы по высоте");
        row("FProductLoadCheckBox", "Продукция воспринимает нагрузку штабеля");
        row("FHumidityCheckBox", "Хранение при влажности 75-80% (K0=1,86)");
        row("Button1", "Расчет");
        row("Button2", "Закрыть");
        row("FReportButton", "Отчет PDF");
        // The value labels have a text, "0" at the start, yet the name must be the caption: a
        // screen reader that announced the text as the name would read a number without saying
        // what it measures.
        row("Label10", "Усилие сопротивления сжатию ящика, Н");
        row("Label11", "Масса груза, которую может выдержать ящик при штабелировании, кг");
        row("Label14", "Сопротивление торцевому сжатию гофрокартона вдоль гофра, кН/м");
        row("Label15", "Сопротивление продавливанию, МПа");
        row("Label17",
            "Удельное сопротивление разрыву по линии рилевки в поперечном направлении кН/м");
        row("Label19", "Марка гофрокартона");
    }

    // Asks the accessibility layer rather than the widget's accessibleName(), which is empty for
    // controls such as check boxes whose name comes from their text.
    void accessibleNames() {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        auto* widget = window_->findChild<QWidget*>(name);
        QVERIFY(widget != nullptr);
        // What a screen reader announces, whether it comes from the control's
        // own text or from a name it was given.
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(spoken != nullptr);
        QCOMPARE(spoken->text(QAccessible::Name), accessibleName);
    }

    // The two radio buttons are reached through the group by index, so they have no row in the
    // table above.
    void boardTypeItemsAreNamed() {
        auto* group = child<BoardTypeGroup>("RadioGroup1");
        for (int i = 0; i < group->count(); ++i) {
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(group->button(i));
            QCOMPARE(spoken->text(QAccessible::Name), group->button(i)->text());
        }
    }

    // One row per direction plus both together, so a control tied by mistake to the right or the
    // bottom edge is caught separately. "As opened" is the base case in which nothing may move at
    // all.
    void sizeHintsAndMaximising_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("as opened") << QSize(900, 445);
        QTest::newRow("maximised on 1280 x 1024") << QSize(1280, 1000);
        QTest::newRow("wider only") << QSize(1600, 445);
        QTest::newRow("taller only") << QSize(900, 700);
    }

    // Records the geometry of the controls, resizes, and compares. Only the banner may react to
    // the size; the rest of the layout stays at its fixed pixels.
    void sizeHintsAndMaximising() {
        QFETCH(QSize, size);
        QCOMPARE(window_->minimumSize(), QSize(900, 445));
        QVERIFY(window_->maximumWidth() > 1280);
        QVERIFY(window_->maximumHeight() > 1024);
        // Without CustomizeWindowHint the window system chooses the usual title bar buttons
        // itself, so the maximise flag has to be present only when the hints were set by hand.
        QVERIFY(window_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint) ||
                !window_->windowFlags().testFlag(Qt::CustomizeWindowHint));

        QHash<QWidget*, QRect> before;
        // Direct children are enough: the geometry of a deeper widget, such as a radio button
        // inside the group, is relative to its parent and would not change when that parent moves.
        for (QWidget* widget : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            before.insert(widget, widget->geometry());
        }
        window_->resize(size);
        QCOMPARE(window_->size(), size);

        // The banner follows the width; nothing else moves or changes size.
        QLabel* banner = label("Image1");
        // The height stays 98 at every window size. At 1600 x 445 the banner is 1600 x 98, and at
        // 900 x 700 it is unchanged.
        QCOMPARE(banner->geometry(), QRect(0, 0, size.width(), 98));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.key() != banner) {
                QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
            }
        }
        // Smaller than the layout is refused.
        window_->resize(400, 200);
        // Qt limits resize() to the minimum size, so asking for 400 x 200 yields 900 x 445. In the
        // larger rows this also shows that the window can shrink again after growing.
        QCOMPARE(window_->size(), QSize(900, 445));
    }

    // Captions take their width from the font, so a longer wording or a wider font could run into
    // the results. This test fails before the texts overlap.
    void captionsStayLeftOfValueColumn() {
        for (const char* name : {"Label1", "Label5", "Label7", "Label8", "Label9", "Label12",
                                 "Label13", "Label16", "Label18"}) {
            const QLabel* caption = label(name);
            // right() is the last pixel column inside the label, left + width - 1. A caption
            // ending at kValueLeft - 9 still passes and leaves eight free columns before the
            // values.
            QVERIFY2(caption->geometry().right() < MainWindow::kValueLeft - 8,
                     qPrintable(QStringLiteral("%1 ends at %2")
                                    .arg(QString::fromLatin1(name))
                                    .arg(caption->geometry().right())));
        }
    }

    // A label placed at fixed coordinates does not grow when its text does. The grade goes from
    // "-" to four characters, so without a new size after each result it would be cut off.
    void valueLabelsResizeToNewText() {
        clickCalculate();
        QCOMPARE(label("Label19")->text(), QStringLiteral("Т-24"));
        QCOMPARE(label("Label19")->width(), label("Label19")->sizeHint().width());
        QVERIFY(label("Label19")->width() >
                label("Label19")->fontMetrics().horizontalAdvance(u'-'));
        QCOMPARE(label("Label19")->height(), 13);
    }

    void tabOrder_data() {
        QTest::addColumn<int>("boardType");
        QTest::addColumn<bool>("productLoad");
        QTest::addColumn<QStringList>("visits");
        // The walk starts in Edit1, so the first Tab lands on Edit2, and the closing "Edit1" in
        // each row proves that the chain is a closed loop. UpDown1 is absent because it takes no
        // focus.
        const QStringList head{"Edit2", "Edit3", "Edit4", "Edit5", "Button1", "Button2"};
        QTest::newRow("start state") << 0 << false << head + QStringList{"item0",
                                                                         "FCutoutsCheckBox",
                                                                         "FProductLoadCheckBox",
                                                                         "FHumidityCheckBox",
                                                                         "FReportButton",
                                                                         "Edit1"};
        // The radio group counts as one stop, at its checked button, so item1 replaces item0. With
        // the product load box checked the humidity box is disabled and Tab passes over it,
        // leaving 11 stops instead of 12.
        QTest::newRow("five-layer selected, humidity disabled")
            << 1 << true
            << head + QStringList{"item1", "FCutoutsCheckBox", "FProductLoadCheckBox",
                                  "FReportButton", "Edit1"};
    }

    void tabOrder() {
        QFETCH(int, boardType);
        QFETCH(bool, productLoad);
        QFETCH(QStringList, visits);

        auto* group = child<BoardTypeGroup>("RadioGroup1");
        group->setItemIndex(boardType);
        if (productLoad) {
            QTest::mouseClick(box("FProductLoadCheckBox"), Qt::LeftButton);
        }
        // Has to follow the click above, because clicking a check box can move the focus to it and
        // the walk would then start in the wrong place.
        edit("Edit1")->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
        for (const QString& expected : visits) {
            // The key goes to whatever holds the focus now, so each step depends on the one
            // before. The null check below protects both the name lookup and the next key press.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus != nullptr);
            QString name = focus->objectName();
            // The radio buttons are recognised by pointer and given short names here, so the table
            // does not depend on any object name they may have.
            if (focus == group->button(0)) {
                name = QStringLiteral("item0");
            } else if (focus == group->button(1)) {
                name = QStringLiteral("item1");
            }
            QCOMPARE(name, expected);
        }
    }

    // Inside the group the arrow keys move the choice and the focus together. Tab reaches only the
    // checked button, so this is how the other type is chosen from the keyboard.
    void arrowKeysMoveTheBoardType() {
        auto* group = child<BoardTypeGroup>("RadioGroup1");
        group->button(0)->setFocus();
        QTest::keyClick(group->button(0), Qt::Key_Down);
        QCOMPARE(group->itemIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), group->button(1));
        QTest::keyClick(group->button(1), Qt::Key_Up);
        QCOMPARE(group->itemIndex(), 0);
    }

    // In the value lists "*" means the label must have been written but its text is not fixed,
    // while kUntouched means it must not have been written.
    void calculate_data() {
        QTest::addColumn<QStringList>("inputs");  // Edit1..Edit5
        QTest::addColumn<int>("boardType");
        QTest::addColumn<bool>("cutouts");
        QTest::addColumn<bool>("productLoad");
        QTest::addColumn<QStringList>("values");  // the six value labels afterwards
        QTest::addColumn<QString>("error");       // as shown; empty for none

        const QStringList start{"300", "200", "100", "3", "8"};
        const QString u = kUntouched;
        QTest::newRow("start values")
            << start << 0 << false << false
            << QStringList{"617,4", "50,6", "2,2", "1,1", "8", "Т-24"} << QString();
        // Both the width and the height are bad, but only 'abc' is reported: reading stops at the
        // first text that fails, before any result is written.
        QTest::newRow("first bad text only")
            << QStringList{"300", "abc", "xyz", "3", "8"} << 0 << false << false
            << QStringList{u, u, u, u, u, u}
            << QStringLiteral("'abc' is not a valid floating point value.");
        // The window follows the locale's separator strictly. "2.5" is refused rather than read as
        // 2.5 or 25, and the message quotes the text as typed.
        QTest::newRow("point under a comma locale")
            << QStringList{"2.5", "200", "100", "3", "8"} << 0 << false << false
            << QStringList{u, u, u, u, u, u}
            << QStringLiteral("'2.5' is not a valid floating point value.");
        QTest::newRow("empty gross mass")
            << QStringList{"300", "200", "100", "", "8"} << 0 << false << false
            << QStringList{u, u, u, u, u, u}
            << QStringLiteral("'' is not a valid floating point value.");
        QTest::newRow("width 0 fills force and mass, then fails")
            << QStringList{"300", "0", "100", "3", "8"} << 0 << false << false
            << QStringList{"617,4", "50,6", u, u, u, u}
            << QStringLiteral("Floating point division by zero.");
        // The text is well formed, but 1E400 is above the largest double, about 1.8E308, so the
        // message differs from the one for an invalid number.
        QTest::newRow("overflow") << QStringList{"1E400", "200", "100", "3", "8"} << 0 << false
                                  << false << QStringList{u, u, u, u, u, u}
                                  << QStringLiteral("Floating point overflow.");
        // Cutouts are checked as well, which shows that the product load takes precedence: the
        // first three results are words, not numbers reduced by the cutouts.
        QTest::newRow("product bears the load")
            << start << 0 << true << true
            << QStringList{"не проводится", "не проводится", "не требуется", "1,1", "8", "*"}
            << QString();
        // The factor 0.6 takes the place of 3: 9.8 * 0.6 * 3 * 7 = 123.48, shown as 123,5. The
        // start values give 617,4 with factor 3.
        QTest::newRow("cutouts: K 0.6")
            << start << 0 << true << false << QStringList{"123,5", "*", "*", "1,1", "8", "*"}
            << QString();
        // 150 lies outside 0 to 100, so the calculation uses the position 8 and gives 617,4. With
        // 150 the force would be 88.2 * 149 = 13141.8. The edit still shows 150 afterwards.
        QTest::newRow("150 typed keeps the stack at 8")
            << QStringList{"300", "200", "100", "3", "150"} << 0 << false << false
            << QStringList{"617,4", "50,6", "2,2", "1,1", "8", "Т-24"} << QString();
        QTest::newRow("five-layer board")
            << start << 1 << false << false << QStringList{"617,4", "50,6", "2,2", "1,1", "8", "*"}
            << QString();
    }

    // Sets the whole input state from the row, clicks once, and checks results, errors and inputs.
    // The lists are indexed in parallel: five inputs for Edit1 to Edit5 and six values.
    void calculate() {
        QFETCH(QStringList, inputs);
        QFETCH(int, boardType);
        QFETCH(bool, cutouts);
        QFETCH(bool, productLoad);
        QFETCH(QStringList, values);
        QFETCH(QString, error);

        const char* const edits[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
        for (int i = 0; i < 5; ++i) {
            edit(edits[i])->setText(inputs[i]);
        }
        child<BoardTypeGroup>("RadioGroup1")->setItemIndex(boardType);
        box("FCutoutsCheckBox")->setChecked(cutouts);
        box("FProductLoadCheckBox")->setChecked(productLoad);
        // Done last before the click, so that anything the input changes might write into the
        // labels is covered by the mark and not mistaken for a result.
        markValueLabels();

        clickCalculate();

        const QStringList shown = valueTexts();
        for (int i = 0; i < 6; ++i) {
            if (values[i] != QStringLiteral("*")) {
                QCOMPARE(shown[i], values[i]);
            } else {
                // Still a real check: a label that the calculation skipped keeps its mark and
                // fails here.
                QVERIFY(shown[i] != kUntouched);
            }
        }
        QCOMPARE(services_->errors, error.isEmpty() ? QStringList() : QStringList{error});
        // The click changes no input.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(edit(edits[i])->text(), inputs[i]);
        }
        // An error must leave the window open, so that the input can be corrected.
        QVERIFY(window_->isVisible());
    }

    void errorShownAfterTheFilledTexts() {
        // The error box comes up only once the texts reached are in their labels.
        edit("Edit2")->setText(QStringLiteral("0"));
        markValueLabels();
        QStringList duringError;
        // The callback runs while the error is being reported and copies the labels at that
        // moment; reading them after the click could not tell which came first. If no error is
        // reported, the list stays empty and the comparison fails.
        services_->onError = [&](const QString&) { duringError = valueTexts(); };
        clickCalculate();
        QCOMPARE(duringError,
                 (QStringList{"617,4", "50,6", kUntouched, kUntouched, kUntouched, kUntouched}));
    }

    void fiveLayerGradeDiffers() {
        clickCalculate();
        // Copied before the second click, which overwrites the same label with the grade of the
        // other board type.
        const QString threeLayer = label("Label19")->text();
        child<BoardTypeGroup>("RadioGroup1")->setItemIndex(1);
        clickCalculate();
        QVERIFY(label("Label19")->text().startsWith(QStringLiteral("П-")));
        QVERIFY(threeLayer.startsWith(QStringLiteral("Т-")));
    }

    // The expected texts follow one rule: a full stop is added when the last character's code is
    // greater than that of the stop, U+002E. So "5" (U+0035) and "/" (U+002F) get one, while "-"
    // (U+002D), ")" (U+0029) and the stop itself do not. An empty message stays empty.
    void errorFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Stream write error"
                                << "Stream write error.";
        QTest::newRow("already a stop") << "Done."
                                        << "Done.";
        QTest::newRow("digit sorts after the stop") << "code 5"
                                                    << "code 5.";
        QTest::newRow("slash sorts after the stop") << "a/"
                                                    << "a/.";
        QTest::newRow("hyphen sorts before the stop") << "a-"
                                                      << "a-";
        QTest::newRow("parenthesis sorts before the stop") << "(x)"
                                                           << "(x)";
        QTest::newRow("Cyrillic") << "Ошибка"
                                  << "Ошибка.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        window_->showError(message);
        // Calls showError() directly, so the table can use endings that no calculation error has.
        // Exactly one message must arrive.
        QCOMPARE(services_->errors, QStringList{shown});
    }

    // Pairs a typed text with the position that then counts. Texts that are no whole number from 0
    // to 100 give 8, the position before typing began.
    void spinTypedText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("position");
        QTest::newRow("above the range") << "150" << 8;
        QTest::newRow("upper bound") << "100" << 100;
        QTest::newRow("lower bound") << "0" << 0;
        QTest::newRow("negative") << "-1" << 8;
        QTest::newRow("fraction") << "12,5" << 8;
        QTest::newRow("plus sign") << "+5" << 8;
        QTest::newRow("blanks around") << " 12 " << 12;
        // Only U+0020 counts as a blank, as in the number edits and the table.
        QTest::newRow("no-break space around") << QStringLiteral("\u00A012") << 8;
        QTest::newRow("leading zero") << "012" << 12;
        QTest::newRow("empty") << "" << 8;
        QTest::newRow("letters") << "abc" << 8;
        QTest::newRow("huge") << "99999999999999999999" << 8;
        QTest::newRow("only the final text counts") << "15" << 15;
    }

    // Types the text key by key, so the spinner sees each intermediate text. "150" passes through
    // "1" and "15", both within range, and must still end at 8, not at 15.
    void spinTypedText() {
        QFETCH(QString, typed);
        QFETCH(int, position);
        QLineEdit* stack = edit("Edit5");
        stack->selectAll();
        QTest::keyClick(stack, Qt::Key_Delete);
        QTest::keyClicks(stack, typed);
        QCOMPARE(stack->text(), typed);
        QCOMPARE(window_->stackSpinner()->position(), position);

        // The value that counts is the one the calculation uses:
        // P = 9,8 * 3 * 1 * 3 * (n - 1) = 88,2 * (n - 1).
        clickCalculate();
        // The expected force is built in the window's format: one decimal and a comma, with ",0"
        // cut off. Position 12 gives 88.2 * 11 = 970,2; a whole result such as 88.2 * 5 = 441,0
        // would become 441. Position 0 gives a negative force, -88,2.
        QString force = QString::number(88.2 * (position - 1), 'f', 1).replace(u'.', u',');
        if (force.endsWith(QStringLiteral(",0"))) {
            force.chop(2);
        }
        QCOMPARE(label("Label10")->text(), force);
        // Neither the spinner nor the calculation may rewrite the user's text, even where it does
        // not count: "150" and " 12 " stay as typed.
        QCOMPARE(stack->text(), typed);
    }

    // One sequence in which each step builds on the last position, so the expected numbers depend
    // on the order: 8, up to 9, twice down to 7, then by keys up to 8 and twice down to 6.
    void spinArrowsAndKeys() {
        StackSpinner* upDown = window_->stackSpinner();
        QLineEdit* stack = edit("Edit5");
        // The control is 16 x 21, so its middle lies near y = 10. The points at y = 4 and y = 17
        // fall clearly into the upper and the lower arrow.
        const QPoint upper(8, 4);
        const QPoint lower(8, 17);

        QTest::mouseClick(upDown, Qt::LeftButton, {}, upper);
        QCOMPARE(upDown->position(), 9);
        QCOMPARE(stack->text(), QStringLiteral("9"));
        QTest::mouseClick(upDown, Qt::LeftButton, {}, lower);
        QTest::mouseClick(upDown, Qt::LeftButton, {}, lower);
        QCOMPARE(stack->text(), QStringLiteral("7"));

        QTest::keyClick(stack, Qt::Key_Up);
        QCOMPARE(stack->text(), QStringLiteral("8"));
        QTest::keyClick(stack, Qt::Key_Down);
        QTest::keyClick(stack, Qt::Key_Down);
        QCOMPARE(stack->text(), QStringLiteral("6"));
        QCOMPARE(upDown->position(), 6);

        // An invalid text: the step starts from the value that counts.
        stack->setText(QStringLiteral("abc"));
        QTest::keyClick(stack, Qt::Key_Up);
        // The position was 6 before "abc", so the step gives 6 + 1 = 7. The fallback is therefore
        // the last position that counted, not the start value 8.
        QCOMPARE(stack->text(), QStringLiteral("7"));

        // No wrap-around at either end.
        stack->setText(QStringLiteral("100"));
        // Key and arrow are both tried at each bound, since each way of stepping has to stop
        // there. The text and the position are compared separately because either could run past
        // the limit alone.
        QTest::keyClick(stack, Qt::Key_Up);
        QTest::mouseClick(upDown, Qt::LeftButton, {}, upper);
        QCOMPARE(stack->text(), QStringLiteral("100"));
        QCOMPARE(upDown->position(), 100);
        stack->setText(QStringLiteral("0"));
        QTest::keyClick(stack, Qt::Key_Down);
        QTest::mouseClick(upDown, Qt::LeftButton, {}, lower);
        QCOMPARE(stack->text(), QStringLiteral("0"));
        QCOMPARE(upDown->position(), 0);

        // The arrows never take the focus.
        edit("Edit1")->setFocus();
        // NoFocus keeps the focus in Edit1, so a click on the arrows does not interrupt typing in
        // another field.
        QTest::mouseClick(upDown, Qt::LeftButton, {}, upper);
        QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    }

    // Holding the button must keep stepping, and letting go must stop it. Press and release are
    // sent separately because a mouseClick would end before any repeat.
    void spinAutoRepeat() {
        StackSpinner* upDown = window_->stackSpinner();
        QTest::mousePress(upDown, Qt::LeftButton, {}, QPoint(8, 4));
        // The press itself can account for only one step, from 8 to 9, so reaching 11 proves at
        // least two repeats. The wait ends as soon as the value is reached; five seconds is just
        // the limit for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(upDown->position() >= 11, 5000);
        QTest::mouseRelease(upDown, Qt::LeftButton, {}, QPoint(8, 4));
        // Read after the release, because a repeat may still arrive between the end of the wait
        // and the release. The 300 ms that follow give a timer left running the chance to show
        // itself.
        const int released = upDown->position();
        QTest::qWait(300);
        QCOMPARE(upDown->position(), released);
    }

    // Only the product load box enables or disables the humidity box. The clicks run through the
    // combinations in one sequence, so a step inserted in the middle changes the state the later
    // checks expect.
    void humidityEnablingRule() {
        QCheckBox* cutouts = box("FCutoutsCheckBox");
        QCheckBox* productLoad = box("FProductLoadCheckBox");
        QCheckBox* humidity = box("FHumidityCheckBox");

        // Checked first, because once the product load is set the humidity box is disabled and
        // would ignore a click.
        QTest::mouseClick(humidity, Qt::LeftButton);
        QVERIFY(humidity->isChecked());
        QTest::mouseClick(productLoad, Qt::LeftButton);
        QVERIFY(productLoad->isChecked());
        QVERIFY(!humidity->isEnabled());
        QVERIFY(humidity->isChecked());  // greyed, still checked

        // The cutouts box leaves the humidity box as it was, both ways.
        QTest::mouseClick(cutouts, Qt::LeftButton);
        QVERIFY(!humidity->isEnabled());
        // Cutouts is still checked here, so the humidity box coming back shows that it depends on
        // the product load alone.
        QTest::mouseClick(productLoad, Qt::LeftButton);
        QVERIFY(humidity->isEnabled());
        QTest::mouseClick(cutouts, Qt::LeftButton);
        QVERIFY(!cutouts->isChecked());
        QVERIFY(humidity->isEnabled());

        // The keyboard toggles through the same handler.
        productLoad->setFocus();
        QTest::keyClick(productLoad, Qt::Key_Space);
        QVERIFY(productLoad->isChecked());
        QVERIFY(!humidity->isEnabled());
        QVERIFY(humidity->isChecked());
    }

    // The humidity factor multiplies the cutouts result: 123.48 * 1.86 = 229.67, shown as 229,7.
    // Mass 3 and stack 8 are the start values, which give the 3 and the 7 in the formula.
    void humidityCountsWhileChecked() {
        // Cutouts and humidity: P = 9,8 * 0,6 * 1,86 * 3 * 7 = 229,67.
        QTest::mouseClick(box("FCutoutsCheckBox"), Qt::LeftButton);
        QTest::mouseClick(box("FHumidityCheckBox"), Qt::LeftButton);
        clickCalculate();
        QCOMPARE(label("Label10")->text(), QStringLiteral("229,7"));
    }

    // Sends the event to one target of each kind. The greyed check box has its own row because a
    // disabled widget does not handle input itself, yet the menu must still open over it.
    void contextMenuOpensOnSurfaceAndPlainControls_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("productLoad");  // checked first: the humidity box greyed
        QTest::newRow("window surface") << "FTarvex" << false;
        QTest::newRow("label") << "Label8" << false;
        QTest::newRow("picture") << "Image1" << false;
        QTest::newRow("button") << "Button1" << false;
        QTest::newRow("check box") << "FHumidityCheckBox" << false;
        QTest::newRow("greyed check box") << "FHumidityCheckBox" << true;
        QTest::newRow("board type group") << "RadioGroup1" << false;
    }

    void contextMenuOpensOnSurfaceAndPlainControls() {
        QFETCH(QString, target);
        QFETCH(bool, productLoad);
        if (productLoad) {
            QTest::mouseClick(box("FProductLoadCheckBox"), Qt::LeftButton);
            QVERIFY(!box("FHumidityCheckBox")->isEnabled());
        }
        // findChild() searches only below the window and never returns the window itself, so the
        // row for the surface needs this separate case.
        QWidget* widget =
            target == window_->objectName() ? window_.get() : window_->findChild<QWidget*>(target);
        QVERIFY(widget != nullptr);
        QMenu* menu = window_->contextMenu();
        // The menu has to be closed at first, or the wait below would succeed without the event
        // having done anything.
        QVERIFY(!menu->isVisible());
        const QPoint local(2, 2);
        // The event carries both the position inside the target and the same point on the screen,
        // since a popup menu is placed in screen coordinates. An event the target does not accept
        // is passed on by Qt to its parent.
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &event);
        QTRY_VERIFY(menu->isVisible());
        // An open popup grabs mouse and keyboard input, so it is closed before cleanup() and the
        // next row.
        menu->hide();
    }

    void menuItemRunsTheImport() {
        // The import itself is tested with it; here only that the menu item reaches a
        // handler without breaking the window.
        window_->pasteBoxSizeAction()->trigger();
        QVERIFY(window_->isVisible());
    }

    void localeChangeIsFollowed() {
        // The default locale is process-wide, and setting it sends no event to existing windows.
        // The test therefore delivers LocaleChange itself, as happens when the system setting
        // changes.
        QLocale::setDefault(QLocale::c());
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(window_.get(), &change);
        QCOMPARE(window_->decimalSeparator(), U'.');
        clickCalculate();
        // The same 617.4 as with the start values elsewhere: only the separator in the output
        // follows the locale, not the result.
        QCOMPARE(label("Label10")->text(), QStringLiteral("617.4"));

        // Restores the comma for the tests that follow, whose expected texts depend on it. It also
        // checks that the change works in the other direction on the same window.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QApplication::sendEvent(window_.get(), &change);
        QCOMPARE(window_->decimalSeparator(), U',');
    }

    // cleanup() still runs after this test, so closeWindow() has to cope with a window that is
    // already closed.
    void closeButtonClosesTheWindow() {
        // Closing the main window ends the program (checked on the real
        // program under a virtual X server).
        QVERIFY(window_->testAttribute(Qt::WA_QuitOnClose));
        QTest::mouseClick(window_->closeButton(), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
    }

    void programIcon() {
        const QIcon icon = tarvex::LoadProgramIcon();
        QVERIFY(!icon.isNull());
        // Every size drawn, each a picture of its own size.
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            // Checked before the pixmap below, because QIcon can produce a missing size by
            // shrinking a larger picture, and the size comparison alone would then pass.
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                     qPrintable(QString::number(size)));
            // The ratio 1.0 asks for exactly this many pixels; a scaled screen could otherwise
            // return a larger pixmap.
            QCOMPARE(icon.pixmap(QSize(size, size), 1.0).size(), QSize(size, size));
        }
    }

    void screenshot() {
        // A picture of the window for a human to look at, on request.
        const QString folder = qEnvironmentVariable("TARVEX_SCREENSHOT_DIR");
        if (folder.isEmpty()) {
            // QSKIP leaves the function and reports the test as skipped, so an ordinary run writes
            // no files.
            QSKIP("set TARVEX_SCREENSHOT_DIR to save a picture of the window");
        }
        clickCalculate();
        QVERIFY(window_->grab().save(QDir(folder).filePath(QStringLiteral("main_window.png"))));
        // The inputs at three times the size, to judge the small controls.
        const QPixmap inputs = window_->grab(QRect(0, 98, 380, 190));
        QVERIFY(inputs.scaled(inputs.size() * 3)
                    .save(QDir(folder).filePath(QStringLiteral("main_window_inputs.png"))));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file, so its generated code has to be compiled
// here.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
