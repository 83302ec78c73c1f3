#pragma once
#include <QWidget>

// The root window of the client.
class ZandrelApp : public QWidget {
    Q_OBJECT
public:
    explicit ZandrelApp(QWidget *parent = nullptr);
};
