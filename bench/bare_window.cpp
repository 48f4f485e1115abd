// The reference for the start-up benchmark: the least a Qt Widgets program
// does to put a window of the splash's size on screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(801, 508);
    window.show();
    return app.exec();
}
