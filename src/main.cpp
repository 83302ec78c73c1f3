#include "app.h"
#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Zandrel");
    QCoreApplication::setApplicationName("Zandrel");
    QCoreApplication::setApplicationVersion(ZANDREL_VERSION);
    ZandrelApp root;
    root.show();
    return app.exec();
}
