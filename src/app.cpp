#include "app.h"

ZandrelApp::ZandrelApp(QWidget *parent) : QWidget(parent) {
    setWindowTitle("Zandrel");
    resize(1280, 800);
}
