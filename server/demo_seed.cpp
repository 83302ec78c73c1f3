// The demo company that --demo puts into an empty data folder, so that a person trying
// the client sees a company with people in it. Add further demo records (projects,
// tasks, purchases ...) below the people, using the ids made here.
#include "standin.h"

void seedDemo(StandinServer &server, const QString &password) {
    Database &db = server.db();
    db.transaction([&] {
        const QString owner =
            server.createUser("owner@demo.zandrel.test", password, "Nandini", "Rao", "Founder and CEO");
        const QString org = server.createOrg("Demo Interiors", owner);
        struct Person {
            const char *email, *first, *last, *job;
        };
        const Person people[] = {
            {"asha@demo.zandrel.test", "Asha", "Menon", "Interior designer"},
            {"ravi@demo.zandrel.test", "Ravi", "Kulkarni", "Site supervisor"},
            {"meera@demo.zandrel.test", "Meera", "Iyer", "Purchase executive"},
            {"kabir@demo.zandrel.test", "Kabir", "Shah", "Carpenter"},
        };
        for (const Person &p : people) {
            const QString id = server.createUser(p.email, password, p.first, p.last, p.job);
            server.addMember(org, id, "member");
        }
    });
}
