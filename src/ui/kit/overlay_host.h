#pragma once
// The one overlay host of a window: a child of the top-level widget that
// covers it and stacks layers (snack bars, dialogs, slide-overs, sheets and
// the search panel). Only the layers take mouse input: the host's
// mask is the union of its visible layers, so the window stays usable around
// a snack bar.
#include <QPointer>
#include <QWidget>
#include <functional>

class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // Stacking order of the kinds of layer (higher is in front).
    enum Z { Pages = 100, Slides = 200, Dialogs = 300, Sheets = 400, Search = 500, Snacks = 1000 };

    // The host of the widget's window, created on first use; none without a widget.
    static OverlayHost *of(QWidget *widget);
    // The host of the window if one exists (does not create).
    static OverlayHost *existing(const QWidget *widget);

    // Where a layer goes inside the host's rectangle (called on every resize).
    using Place = std::function<QRect(const QRect &host, QWidget *layer)>;

    // Adds a layer (the host takes ownership); it is shown and kept placed.
    void addLayer(QWidget *layer, int z, Place place);
    // Takes a layer out at once (its widget is deleted later).
    void removeLayer(QWidget *layer);
    // Layers of one stacking level, front-most last.
    QList<QWidget *> layers(int z) const;
    // Re-places the layers and recomputes the mask (after a layer resizes itself).
    void relayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OverlayHost(QWidget *window);
    void updateMask();

    struct Layer {
        QPointer<QWidget> widget;
        int z;
        Place place;
    };
    QList<Layer> layers_;
    bool placing_ = false;
};
