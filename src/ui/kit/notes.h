#pragma once
// Message boxes: the empty-list note, the tinted info box and the soft note box.
#include <QWidget>

class EmptyNote : public QWidget {
    Q_OBJECT
public:
    explicit EmptyNote(const QString &text, const QString &icon = {}, QWidget *parent = nullptr);
};

class InfoBox : public QWidget {
    Q_OBJECT
public:
    InfoBox(const QString &icon, const QString &title, const QString &text = {}, const QString &tone = {},
            QWidget *parent = nullptr);
    QString tone() const { return tone_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString tone_;
};

class NoteBox : public QWidget {
    Q_OBJECT
public:
    explicit NoteBox(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
