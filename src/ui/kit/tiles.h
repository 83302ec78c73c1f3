#pragma once
// A row of equally wide number tiles with 8 px gaps.
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

struct Tile {
    QString value;
    QString label;
    std::optional<QString> tone;
};

class Tiles : public QWidget {
    Q_OBJECT
public:
    explicit Tiles(const QList<Tile> &tiles, QWidget *parent = nullptr);
};

class TileBox : public QWidget {
    Q_OBJECT
public:
    explicit TileBox(const Tile &tile, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
