// Pictures of the task screen for people to look at: a task to check, one in
// progress with photos and notes and a done one, each as a phone page, a
// wide slide-over and a list pane, light and dark; and the menu and history.
#include "task_fixture.h"

#include "test_support.h"
#include "ui/prompts/sheets.h"

#include <QScrollBar>
#include <QTest>

using testing_support::outputPath;
using testing_support::waitUntil;

namespace {

class TaskPictures : public TaskScreenFixture {
protected:
    void save(Person &p, const QString &name) {
        testing_support::settleForPicture(p.window.get());
        const QImage img = p.window->grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(outputPath(name + ".png"))) << name.toStdString();
    }
};

TEST_F(TaskPictures, ThreeTasksInThreeFormsLightAndDark) {
    struct Shot {
        const char *name, *who, *title;
    };
    const Shot shots[] = {
        {"to-check", "asha", "Polish the conference table"},
        {"in-progress", "kabir", "Fix the reception desk shutters"},
        {"done", "ravi", "Measure the balcony again"},
    };
    for (const Shot &s : shots) {
        Person &p = as(s.who);
        const QString id = taskId(s.title);
        for (const auto &[form, formName] :
             {std::pair{Form::phone, "phone"}, std::pair{Form::slide, "slide"}, std::pair{Form::pane, "pane"}})
            for (bool dark : {false, true}) {
                TaskScreen *screen = p.open(id, form, dark);
                ASSERT_TRUE(p.loaded()) << s.name;
                ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<QWidget *>("note").isEmpty(); }));
                const QString name = QString("task-%1-%2-%3").arg(s.name, formName, dark ? "dark" : "light");
                save(p, name);
                // And the lower half: checklist, photos, files and notes.
                screen->list()->verticalScrollBar()->setValue(screen->list()->verticalScrollBar()->maximum());
                save(p, name + "-end");
            }
    }
}

TEST_F(TaskPictures, MenuAndHistory) {
    Person &asha = as("asha");
    const QString id = taskId("Polish the conference table");
    for (bool wide : {false, true}) {
        TaskScreen *screen = asha.open(id, wide ? Form::slide : Form::phone, wide);
        ASSERT_TRUE(asha.loaded());
        auto menu = screen->openMenu();
        ASSERT_NE(topSheet(asha.window.get()), nullptr);
        save(asha, QString("task-menu-%1").arg(wide ? "wide-dark" : "phone-light"));
        topSheet(asha.window.get())->dismiss();
        settle();
        auto history = screen->showHistory();
        Sheet *h = topSheet(asha.window.get());
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(waitUntil([&] { return shows(h, "Kabir finished it"); }));
        save(asha, QString("task-history-%1").arg(wide ? "wide-dark" : "phone-light"));
        h->dismiss();
        settle();
    }
}

} // namespace
