#pragma once
#include <QPushButton>
#include <functional>

// A screen's create button: a floating extended button on the phone page, a
// top-bar button on the wide page.
class NewButton : public QPushButton {
    Q_OBJECT
public:
    NewButton(const QString &label, std::function<void()> onPressed, QWidget *parent = nullptr);
    QString label() const { return label_; }
    const std::function<void()> &onPressed() const { return onPressed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString label_;
    std::function<void()> onPressed_;
};
