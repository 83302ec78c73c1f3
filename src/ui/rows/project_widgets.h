#pragma once
// The card of a project in lists, with its line of step counts.
#include "api/models/project.h"
#include "ui/kit/tappable.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QString>
#include <QWidget>
#include <optional>

class ZdText;

// The chip and note under a project's name; absent when steps are done and
// nothing works or waits. The note may be empty (the chip stands alone).
struct ProjectStatus {
    Lamp lamp;
    QString note;
    bool operator==(const ProjectStatus &) const = default;
};
std::optional<ProjectStatus> projectStatusLine(const Project &project, const QString &me, bool isOwner);

// "3 of 8 steps done · 2 working · 1 waiting for check", the first part in ink.
class StepsLine : public QWidget {
    Q_OBJECT
public:
    StepsLine(int done, int total, int working, int waiting, QWidget *parent = nullptr);
    QString text() const { return text_; }
    static QString textOf(int done, int total, int working, int waiting);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int lead_ = 0; // characters drawn in ink
    QString text_;
};

class ProjectCard : public ZdTappable {
    Q_OBJECT
public:
    explicit ProjectCard(const Project &project, RowEnv env = {}, QWidget *parent = nullptr);
    const std::optional<ProjectStatus> &status() const { return status_; }
    // The status line (chip and note), or null when there is none.
    QWidget *statusLine() const { return statusLine_; }
    StatusChip *statusChip() const { return chip_; }
    ZdText *note() const { return note_; }
    // The owner's reminder that the client's order has not come.
    QWidget *poFact() const { return poFact_; }
    StepsLine *stepsLine() const { return steps_; }

private:
    std::optional<ProjectStatus> status_;
    QWidget *statusLine_ = nullptr;
    StatusChip *chip_ = nullptr;
    ZdText *note_ = nullptr;
    QWidget *poFact_ = nullptr;
    StepsLine *steps_ = nullptr;
};
