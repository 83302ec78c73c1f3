// Pictures of the plan tab (phone, wide inline, full) and of the step screen in
// its main states (phone page and slide-over), light and dark, written to the
// build's test-output folder to be looked at.
#include "plan_fixture.h"
#include "screens/plan/plan_tab.h"
#include "test_support.h"
#include "ui/kit/loaded.h"

using testing_support::waitUntil;

namespace plan_tests {
namespace {

// Each test signs a person in through the fixture, opens a screen, waits until its data has
// arrived and then has snap write the picture. Waiting comes first because an earlier picture
// would show the loading state. The assertions check that screens open and load, while the look is
// left to whoever views the pictures.
class PlanPicturesTest : public PlanFixture {};

TEST_F(PlanPicturesTest, PlanTab) {
    const QString project = projectId("Sharma residence");
    PlanPerson &asha = as("asha");
    struct Size {
        const char *name;
        QSize size;
    } sizes[] = {{"phone", {390, 844}}, {"wide", {1000, 800}}, {"full", {1280, 800}}};
    for (const bool dark : {false, true})
        for (const Size &s : sizes) {
            ProjectScreen *ps = asha.openPlan(project, s.size, dark);
            PlanTab *tab = nullptr;
            // The lambda assigns tab on each poll as well as testing it, so after a successful
            // wait tab points at a tab that shows data.
            ASSERT_TRUE(
                waitUntil([&] { return (tab = ps->planTab()) && tab->loaded()->showing() == Loaded::Showing::data; }));
            // Unfold a work step where the layout folds them.
            if (QString(s.name) != "full") tab->setOpenStep(stepId("Sharma residence", "Home automation app"));
            snap(asha.window.get(), QString("plan_tab_%1_%2").arg(s.name, dark ? "dark" : "light"));
        }
}

TEST_F(PlanPicturesTest, StepScreens) {
    const QString bloom = projectId("Bloom boutique");
    // These three updates leave the closing step as the one still in progress, with the other
    // steps finished and the tasks done. Cancelled tasks keep their status.
    server->db().run("UPDATE plan_steps SET state = 'finished' WHERE project_id = ? AND kind <> 'close'", {bloom});
    server->db().run("UPDATE plan_steps SET state = 'in_progress' WHERE project_id = ? AND kind = 'close'", {bloom});
    server->db().run("UPDATE tasks SET status = 'done' WHERE project_id = ? AND status <> 'cancelled'", {bloom});
    struct Shot {
        const char *name, *who, *project, *step;
    } shots[] = {
        {"waiting_for_your_check", "owner", "Sharma residence", "Concept check"},
        {"sent_back", "asha", "Orchid office, 3rd floor", "Carpentry"},
        {"blocked", "asha", "Sharma residence", "Client sign-off"},
        {"client_done", "asha", "Orchid office, 3rd floor", "Client sign-off"},
        {"close", "owner", "Bloom boutique", "Finishing and handover"},
        {"finished_with_files", "asha", "Sharma residence", "Design concept"},
    };
    for (const Shot &shot : shots) {
        PlanPerson &p = as(shot.who);
        // A step name is not enough to find a step: "Client sign-off" is used below for two
        // projects.
        const QString id = stepId(shot.project, shot.step);
        ASSERT_FALSE(id.isEmpty()) << shot.step;
        for (const bool dark : {false, true})
            for (const Form form : {Form::phone, Form::slide}) {
                StepScreen *screen = p.openStep(id, form, dark);
                ASSERT_TRUE(p.stepLoaded());
                // The title is waited for as well as the step, so the picture has its heading.
                ASSERT_TRUE(waitUntil([&] { return screen->params().title == shot.project; }));
                // The slide-over form is called wide in the file name, for example
                // step_blocked_wide_dark.
                snap(p.window.get(),
                     QString("step_%1_%2_%3")
                         .arg(shot.name, form == Form::phone ? "phone" : "wide", dark ? "dark" : "light"));
            }
    }
}

} // namespace
} // namespace plan_tests
