/*
 * Opens the projects list in the whole window and checks what it shows to an owner and to another
 * member, on a wide window and on a phone. Each test signs in first, pushes the route through
 * list() and then waits for the parts that arrive later than the running projects. The last test
 * takes pictures in both themes and sizes.
 */
#include "project_fixture.h"
#include "screens/projects/projects_screen.h"
#include "ui/lists/table.h"
#include "ui/rows/project_widgets.h"
#include "ui/scaffold/theme_apply.h"

using namespace project_tests;

namespace {

class ProjectsList : public ProjectFixture {
protected:
    // Ready once the running projects are in; the money figures and the closed projects are waited
    // for separately.
    ProjectsScreen *list() {
        return push<ProjectsScreen>("/projects", [](ProjectsScreen *s) { return s->running().has_value(); });
    }
};

} // namespace

TEST_F(ProjectsList, OwnerSeesRunningClosedAndMoney) {
    enter();
    ProjectsScreen *s = list();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->table() && s->figures(); }));
    EXPECT_EQ(s->table()->rowCount(), s->running()->size());
    EXPECT_EQ(s->table()->columns().size(), 6);
    EXPECT_TRUE(s->generalRow());
    s->setFilter("closed");
    // Choosing the filter does not mean that its projects are there yet.
    ASSERT_TRUE(waitUntil([&] { return s->closed().has_value(); }));
    settle();
    EXPECT_FALSE(s->generalRow());
    EXPECT_FALSE(s->figures());
}

TEST_F(ProjectsList, NonOwnerGetsNoStartFiguresOrMoney) {
    enter("kabir@demo.zandrel.test");
    ProjectsScreen *s = list();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->table() != nullptr; }));
    // The money list has had its answer: it brings no columns.
    auto finance = financeListProvider(*container);
    // Three columns would also be seen before the answer, so the check counts only after a value
    // or an error has come.
    ASSERT_TRUE(waitUntil([&] { return !finance->running() && (finance->value() || finance->error()); }));
    settle();
    EXPECT_EQ(s->table()->columns().size(), 3);
    EXPECT_FALSE(s->figures());
    EXPECT_FALSE(s->params().newButton);
    // The start button is part of the phone layout, so its absence has to be checked at that width
    // too.
    app->resize(390, 844);
    settle();
    EXPECT_FALSE(s->startButton());
}

TEST_F(ProjectsList, PhoneCardsAndStart) {
    enter();
    app->resize(390, 844);
    ProjectsScreen *s = list();
    ASSERT_TRUE(s);
    ASSERT_TRUE(waitUntil([&] { return s->phoneList() && !shown<ProjectCard>(s).isEmpty(); }));
    // One card for each running project, so none is dropped or doubled.
    EXPECT_EQ(shown<ProjectCard>(s).size(), s->running()->size());
    EXPECT_TRUE(s->startButton());
}

TEST_F(ProjectsList, Pictures) {
    enter();
    for (bool dark : {false, true}) {
        applyZdTheme(dark);
        for (const auto &[name, size] : {std::pair{"phone", QSize(390, 844)}, std::pair{"wide", QSize(1280, 800)}}) {
            app->resize(size);
            ProjectsScreen *s = list();
            ASSERT_TRUE(s);
            waitUntil([&] { return s->generalRow() != nullptr; });
            snap(app, QString("projects_%1_%2").arg(name, dark ? "dark" : "light"));
            home();
        }
    }
    // Puts the light theme back, since it applies beyond this test.
    applyZdTheme(false);
}
