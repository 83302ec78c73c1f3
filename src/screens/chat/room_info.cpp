/*
 * Builds the column of facts beside a chat room out of live readers. The constructor takes the
 * project reader for a project room and the members reader for any other, adds the room's chat
 * controller, and connects the changed signal of each to render(). render() drops all sections and
 * builds them anew from what the readers hold at that moment, so no section keeps state of its
 * own. Taps on rows lead out again, to the project's page or through openFile() to a stored file.
 */
#include "screens/chat/room_info.h"
#include "ui/kit/layout.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/chat_controller.h"
#include "data/readers.h"
#include "screens/chat/chat_rules.h"
#include "screens/chat/chat_parts.h"
#include "ui/kit/attempt.h"
#include "ui/kit/card.h"
#include "ui/kit/marks.h"
#include "ui/kit/metrics.h"
#include "ui/kit/row.h"
#include "ui/kit/section_title.h"
#include "ui/kit/text.h"
#include "ui/lists/split_view.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One person: avatar, first name and the role at the right.
QWidget *personLine(const UserBrief &user, const QString &roleText) {
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("person:") + user.id);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(14, 8, 14, 8); // a person's row: the room facts' own inset
    row->setSpacing(gap::row);
    row->addWidget(Avatar::of(user, 28), 0, Qt::AlignVCenter);
    auto *name = new ZdText(fmt::firstName(user.fullName), styles::body({}, 500));
    name->setWrap(false);
    // The stretch of 1 gives the name all spare width, which pushes the role to the right edge.
    // With an empty role no label is added and the name runs to the inset.
    row->addWidget(name, 1, Qt::AlignVCenter);
    if (!roleText.isEmpty()) {
        auto *r = new ZdText(roleText, styles::caption());
        r->setWrap(false);
        row->addWidget(r, 0, Qt::AlignVCenter);
    }
    return line;
}

// The returned widget has no parent yet, so the caller must put it into a layout, as render()
// does, for it to be owned.
QWidget *section(const QString &title, QWidget *content) {
    auto *col = new QWidget;
    auto *lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(gap::item);
    lay->addWidget(new SectionTitle(title));
    lay->addWidget(content);
    return col;
}

} // namespace

RoomInfo::RoomInfo(Container &container, ChatRoom room, QWidget *parent)
    : QWidget(parent), c_(container), room_(std::move(room)) {
    setObjectName(QStringLiteral("roomInfo"));
    setFixedWidth(metric::chatColumn);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The box follows the viewport's width, which matters because the horizontal bar is off and
    // wider content could not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    box_ = new QWidget;
    box_->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(box_);
    layout_->setContentsMargins(gap::block, gap::section, gap::block, gap::wide);
    layout_->setSpacing(gap::section);
    scroll->setWidget(box_);
    outer->addWidget(scroll);

    // Just one of project_ and members_ is set. thisRoom() and people() test room_.project in the
    // same way before they dereference a reader, so the kind of room must stay as it was here.
    if (room_.project) {
        project_ = projectProvider(c_, room_.project->id);
        connect(project_.get(), &ReaderBase::changed, this, &RoomInfo::render);
    } else {
        members_ = membersProvider(c_);
        connect(members_.get(), &ReaderBase::changed, this, &RoomInfo::render);
    }
    chat_ = chatProvider(c_, roomKey(room_));
    connect(chat_.get(), &ChatController::changed, this, &RoomInfo::render);
    // The first drawing does not wait for a signal, and it needs the reader and chat_ set by now,
    // since files() dereferences chat_ at once.
    render();
}

RoomInfo::~RoomInfo() = default;

void RoomInfo::render() {
    // Taking an item out does not delete its widget, so both are freed here. The widget goes by
    // deleteLater() because a tap on one of its rows may still be running. The stretch at the end
    // has no widget, hence the test.
    while (QLayoutItem *item = layout_->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (room_.project) layout_->addWidget(thisRoom());
    // Null means that there is nobody to show yet. The section is then left out until a later
    // change signal renders again.
    if (QWidget *p = people()) layout_->addWidget(p);
    layout_->addWidget(files());
    layout_->addStretch(1);
}

QWidget *RoomInfo::thisRoom() {
    const ProjectRef ref = *room_.project;
    RowOptions o;
    // Copied because the dot keeps the function after ref has gone out of scope.
    const QString color = ref.color;
    o.leading = new Dot([color](const ZdColors &z) { return hexColor(color, z.primary); }, 10);
    const auto &project = project_->value();
    // The title comes from the room itself, so the row can stand before the project has loaded and
    // only lacks its subtitle. With an empty client the subtitle is just "running" or "closed",
    // and every status but closed counts as running.
    if (project) {
        QStringList parts;
        if (!project->client.isEmpty()) parts << project->client;
        parts << (project->status == Project::closed ? QStringLiteral("closed") : QStringLiteral("running"));
        o.subtitle = parts.join(QStringLiteral(" · "));
    }
    o.chevron = true;
    QPointer<RoomInfo> self(this);
    const QString id = ref.id;
    o.onTap = [self, id] {
        if (self) openPath(self, routes::pathWith(QStringLiteral("/project/"), id));
    };
    auto *row = new ZdRow(room_.title, o);
    row->setObjectName(QStringLiteral("thisRoom"));
    return section(QStringLiteral("This room"), new ListCard({oneLine(row)}));
}

QWidget *RoomInfo::people() {
    QList<QWidget *> lines;
    QString title;
    if (room_.project) {
        const auto &project = project_->value();
        if (!project) return nullptr;
        title = QStringLiteral("People on this project");
        lines << personLine(project->manager, QStringLiteral("Manager"));
        for (const UserBrief &h : project->helpers) lines << personLine(h, QStringLiteral("Helper"));
        if (project->checker) lines << personLine(*project->checker, QStringLiteral("Checker"));
    } else {
        const auto &members = members_->value();
        if (!members || members->isEmpty()) return nullptr;
        title = QStringLiteral("In the company · ") + QString::number(members->size());
        // Only owners get a label. Any other role passes an empty string, for which personLine()
        // adds nothing.
        for (const Membership &m : *members)
            lines << personLine(m.user, m.role == QLatin1String("owner") ? QStringLiteral("Owner") : QString());
    }
    auto *s = section(title, new ListCard(lines));
    s->setObjectName(QStringLiteral("people"));
    return s;
}

QWidget *RoomInfo::files() {
    const QList<ChatMessage> list = filesInChat(chat_->state().messages);
    QWidget *content = nullptr;
    if (list.isEmpty()) {
        content = new ZdText(QStringLiteral("No file was sent here yet."), styles::bodySmall(role(&ZdColors::muted)));
    } else {
        QList<QWidget *> rows;
        QPointer<RoomInfo> self(this);
        for (const ChatMessage &m : list) {
            // Relies on filesInChat() returning only messages that carry a file.
            const StoredFile file = *m.file;
            RowOptions o;
            o.leading = new IconTile(file.isImage ? QStringLiteral("image") : QStringLiteral("description"),
                                     QStringLiteral("grey"), 36);
            o.subtitle = fmt::firstName(m.author.fullName) + QStringLiteral(" · ") +
                         fmt::nearDay(m.createdAt.toLocalTime()) + QStringLiteral(" · ") + fmt::fileSize(file.size);
            o.chevron = false;
            o.onTap = [self, file] {
                if (self) self->openFile(file);
            };
            auto *row = new ZdRow(file.name, o);
            row->setObjectName(QStringLiteral("file:") + m.id);
            rows << oneLine(row);
        }
        content = new ListCard(rows);
    }
    auto *s = section(QStringLiteral("Files in this chat · ") + QString::number(list.size()), content);
    s->setObjectName(QStringLiteral("files"));
    return s;
}

// The file is taken by value so that the coroutine owns its copy: a render() during the wait
// deletes the row whose tap handler held the other one. The lambda captures the container's
// address instead of this, so opening the file does not depend on the widget's members.
QCoro::Task<void> RoomInfo::openFile(StoredFile file) {
    Container *c = &c_;
    auto run = attempt(this, [c, file] { return openStoredFile(*c, file); });
    co_await std::move(run);
}
