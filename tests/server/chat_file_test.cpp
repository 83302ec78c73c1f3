// A file sent in a chat room is read as long as its message stands.
#include "server_fixture.h"

#include <QDir>

namespace {

const QString kPassword = "correct-horse-9";

class ChatFileTest : public ServerTest {
protected:
    // The base SetUp runs first because everything after it goes through server(). Ben joins the
    // company before the project names him, and both people get a token, so the test can ask as
    // the author (Ben) and as another reader of the same room (Ana).
    void SetUp() override {
        ServerTest::SetUp();
        const QString ana = server().createUser("ana@a.test", kPassword, "Ana", "Lima");
        const QString ben = server().createUser("ben@a.test", kPassword, "Ben", "Ode");
        org = server().createOrg("A Works", ana);
        server().addMember(org, ben);
        project = server().addProject(org, "Kiosk", ana, {ben});
        anaToken = server().signIn(ana).access;
        benToken = server().signIn(ben).access;
    }

    // Builds the multipart body by hand: one part named "file", then the boundary with two
    // trailing dashes that ends the form. The room path must end in a slash, since "messages/" is
    // appended to it directly.
    Reply sendFile(const QString &room, const QString &token) {
        const QByteArray boundary = "zdchatboundary";
        const QByteArray body = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"plan.txt\"\r\n"
                                "Content-Type: text/plain\r\n\r\nthe kiosk plan\r\n--" +
                                boundary + "--\r\n";
        return send("POST", room + "messages/", body, "multipart/form-data; boundary=" + boundary, token);
    }
    QStringList storedFiles() { return QDir(server().filesDir()).entryList(QDir::Files); }

    QString org, project, anaToken, benToken;
};

} // namespace

TEST_F(ChatFileTest, ARemovedMessagesFileIsServedToNobodyAndItsBytesAreGone) {
    // Company and project rooms go through the same steps, and the trace names the room that
    // failed.
    for (const QString &room : {"/orgs/" + org + "/chat/", "/projects/" + project + "/chat/"}) {
        SCOPED_TRACE(room.toStdString());
        const Reply sent = sendFile(room, benToken);
        ASSERT_EQ(sent.status, 201) << sent.body.toStdString();
        const QString messageId = sent.obj().value("id").toString();
        const QString download = "/files/" + sent.obj().value("file").toObject().value("id").toString() + "/download/";
        // Both readers get the file before the removal, so the 404s further down can't come from a
        // wrong path or a missing right.
        ASSERT_EQ(get(download, anaToken).status, 200);
        ASSERT_EQ(get(download, benToken).body, "the kiosk plan");
        // Taken after the upload and compared as a difference: with n files here, n - 1 must
        // remain, whatever else the folder holds.
        const QStringList before = storedFiles();

        // Its author removes it; the room keeps the message as removed.
        const Reply removed = call("DELETE", room + "messages/" + messageId + "/", {}, benToken);
        ASSERT_EQ(removed.status, 200) << removed.body.toStdString();
        EXPECT_TRUE(removed.obj().value("is_deleted").toBool());
        EXPECT_TRUE(removed.obj().value("file").isNull());

        EXPECT_EQ(get(download, benToken).status, 404) << "not even to the one who sent it";
        EXPECT_EQ(get(download, anaToken).status, 404);
        EXPECT_EQ(storedFiles().size(), before.size() - 1);
    }
}
