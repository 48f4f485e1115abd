// The table window against tarvex-calc on the same table: in alternation,
// opens a table window on the file and times it until every row is read,
// calculated and the table drawn; then runs tarvex-calc on the file (its
// output to /dev/null) and times the whole process. Prints the medians and
// their ratio, in wall time (what the user waits) and in processor time.
// Then sorts the opened table by each of its columns in turn, margins shown,
// and prints the processor time of each sort and of the slowest.
//   table_window_vs_cli TARVEX_CALC TABLE [RUNS]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QProcess>
#include <QTableView>

#include "ui/table_model.h"
#include "ui/table_window.h"
#include "ui/window_services.h"

namespace {

// No dialog is ever asked for while a table opens.
class NoServices final : public WindowServices {
public:
    void runSplash(QWidget*) override {}
    QDateTime now() override { return QDateTime::currentDateTime(); }
    std::optional<QString> askSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                           const QString&) override {
        return std::nullopt;
    }
    std::optional<SaveChoice> askSaveFileNameAndType(QWidget*, const QString&, const QStringList&,
                                                     int, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> askOpenFileName(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> askFolder(QWidget*, const QString&) override { return std::nullopt; }
    UnsavedChoice askUnsavedChanges(QWidget*, const QString&) override {
        return UnsavedChoice::Discard;
    }
    bool openFile(const QString&) override { return false; }
    std::optional<QString> clipboardText() override { return std::nullopt; }
    void setClipboardText(const QString&) override {}
    void runDialog(QDialog&) override {}
    void showError(QWidget*, const QString& message) override {
        std::fprintf(stderr, "table_window_vs_cli: %s\n", qPrintable(message));
        std::exit(1);
    }
    void showInformation(QWidget*, const QString&) override {}
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Time {
    double wall = 0;
    double cpu = 0;
};

Time OpenWindow(WindowServices& services, const QString& table, int* rows) {
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    auto* window = new TableWindow(services, U'.');
    QEventLoop loop;
    QObject::connect(window, &TableWindow::loadFinished, &loop, &QEventLoop::quit);
    window->open(table);
    loop.exec();
    // Drawn once, as the user first sees it.
    window->view()->viewport()->repaint();
    const Time time{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    CpuSeconds(RUSAGE_SELF) - cpu};
    *rows = window->view()->model()->rowCount();
    delete window;
    return time;
}

Time RunCalc(const QString& program, const QString& table) {
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    QProcess calc;
    calc.setStandardOutputFile(QProcess::nullDevice());
    calc.setStandardErrorFile(QProcess::nullDevice());
    calc.start(program, {QStringLiteral("--decimal-separator=."), table});
    if (!calc.waitForFinished(-1) || calc.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "table_window_vs_cli: %s did not run\n", qPrintable(program));
        std::exit(1);
    }
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds(RUSAGE_CHILDREN) - cpu};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: table_window_vs_cli TARVEX_CALC TABLE [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString table = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    NoServices services;

    // One untimed round fills the file cache and Qt's font caches.
    int rows = 0;
    OpenWindow(services, table, &rows);
    RunCalc(program, table);
    std::vector<double> windowWall, windowCpu, calcWall, calcCpu;
    for (int i = 0; i < runs; ++i) {
        const Time window = OpenWindow(services, table, &rows);
        const Time calc = RunCalc(program, table);
        windowWall.push_back(window.wall);
        windowCpu.push_back(window.cpu);
        calcWall.push_back(calc.wall);
        calcCpu.push_back(calc.cpu);
    }
    const double ww = Median(windowWall), wc = Median(windowCpu);
    const double cw = Median(calcWall), cc = Median(calcCpu);
    std::printf("%d rows, medians of %d alternating runs\n", rows, runs);
    std::printf("table window opened and calculated  %7.3f s  (CPU %7.3f s)\n", ww, wc);
    std::printf("tarvex-calc, whole process          %7.3f s  (CPU %7.3f s)\n", cw, cc);
    std::printf("table window / tarvex-calc: %.2fx (CPU time: %.2fx)\n", ww / cw, wc / cc);

    // A header click sorts; each column in turn, from the file's order each time.
    auto* window = new TableWindow(services, U'.');
    QEventLoop loop;
    QObject::connect(window, &TableWindow::loadFinished, &loop, &QEventLoop::quit);
    window->open(table);
    loop.exec();
    window->setMarginsShown(true);
    QAbstractItemModel* shown = window->view()->model();
    double slowest = 0;
    QString slowestName;
    for (int column = 0; column < shown->columnCount(); ++column) {
        window->view()->sortByColumn(-1, Qt::AscendingOrder);
        const double cpu = CpuSeconds(RUSAGE_SELF);
        window->view()->sortByColumn(column, Qt::AscendingOrder);
        const double spent = CpuSeconds(RUSAGE_SELF) - cpu;
        const QString name =
            shown->headerData(column, Qt::Horizontal).toString().replace(u'\n', u' ');
        std::printf("sort by %-32s CPU %6.3f s\n", qPrintable(name), spent);
        if (spent > slowest) {
            slowest = spent;
            slowestName = name;
        }
    }
    std::printf("slowest sort of %d rows: CPU %.3f s (%s)\n", rows, slowest,
                qPrintable(slowestName));
    delete window;
    return 0;
}
