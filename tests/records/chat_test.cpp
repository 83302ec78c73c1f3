/*
 * Reads chat, notice, badge and search records from one fixture file and checks which shapes their
 * fromJson accepts. The first test pins the values read from whole records. The others change one
 * field at a time and say whether the record may still be read, with "absent" standing for a field
 * left out. Empty objects are tried as well, to pin the defaults of the records that can do
 * without their fields.
 */
#include "api/models/chat.h"
#include "record_test_support.h"

using namespace records_test;

// Optional parts and list sizes are checked with ASSERT, which ends the test before a missing
// value is dereferenced or indexed. Plain values use EXPECT, so one wrong field does not hide the
// others.
TEST(ChatRecords, FixtureReadsWhole) {
    const ChatRoom room = ChatRoom::fromJson(fixtureObject("chat.json", "chat_room"));
    ASSERT_TRUE(room.project);
    EXPECT_EQ(room.project->id, "p1");
    EXPECT_EQ(room.title, "Pump house");
    EXPECT_EQ(room.unread, 3);
    ASSERT_TRUE(room.lastMessage);
    EXPECT_EQ(room.lastMessage->body, "Done");

    const ChatMessage m = ChatMessage::fromJson(fixtureObject("chat.json", "chat_message"));
    EXPECT_EQ(m.id, "m10");
    EXPECT_EQ(m.author.id, "u1");
    EXPECT_EQ(m.body, "Great, thanks");
    ASSERT_TRUE(m.file);
    EXPECT_EQ(m.file->name, "site.jpg");
    ASSERT_TRUE(m.replyTo);
    EXPECT_EQ(m.replyTo->author.id, "u2");
    EXPECT_EQ(m.replyTo->body, "Done");
    EXPECT_FALSE(m.isDeleted);
    EXPECT_TRUE(m.editedAt);
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(m.createdAt.toUTC(), QDateTime(QDate(2024, 5, 2), QTime(9, 5), Qt::UTC));

    const MessagePage page = MessagePage::fromJson(fixtureObject("chat.json", "message_page"));
    ASSERT_EQ(page.results.size(), 1);
    EXPECT_TRUE(page.results[0].isDeleted);
    EXPECT_EQ(page.results[0].body, "Hello"); // a deleted message keeps its body as sent
    EXPECT_TRUE(page.hasMore);

    const Notice n = Notice::fromJson(fixtureObject("chat.json", "notice"));
    EXPECT_EQ(n.id, "n1");
    EXPECT_EQ(n.type, "expense_submitted");
    EXPECT_EQ(n.title, "Expense to pay");
    EXPECT_EQ(n.body, "Vikram claimed 250.00");
    EXPECT_EQ(n.targetType, "expense");
    // The target may be unset, and an unset one does not equal "x1", so no separate check is
    // needed.
    EXPECT_EQ(n.targetId, "x1");
    EXPECT_FALSE(n.isRead);

    const PagedNotice inbox = PagedNotice::fromJson(fixtureObject("chat.json", "paged_notice"));
    ASSERT_EQ(inbox.results.size(), 1);
    EXPECT_TRUE(inbox.results[0].isRead);

    const Badges b = Badges::fromJson(fixtureObject("chat.json", "badges"));
    EXPECT_EQ(b.notifications, 4);
    EXPECT_EQ(b.toApprove, 3);
    EXPECT_EQ(b.stepsToCheck, 1);
    EXPECT_EQ(b.purchasesToApprove, 2);
    EXPECT_EQ(b.expensesToPay, 5);
    EXPECT_EQ(b.joinRequests, 1);
    EXPECT_EQ(b.chat, 9);

    // Each kind of hit has its own list, and each is checked for size before its first entry is
    // read.
    const SearchResults s = SearchResults::fromJson(fixtureObject("chat.json", "search_results"));
    ASSERT_EQ(s.tasks.size(), 1);
    EXPECT_EQ(s.tasks[0].assignee.id, "u2");
    EXPECT_EQ(s.tasks[0].status, "todo");
    ASSERT_EQ(s.projects.size(), 1);
    EXPECT_EQ(s.projects[0].client, "City Water Board");
    ASSERT_EQ(s.people.size(), 1);
    EXPECT_EQ(s.people[0].jobTitle, "Electrician");
    ASSERT_EQ(s.purchases.size(), 1);
    EXPECT_EQ(s.purchases[0].number, 7);
    EXPECT_EQ(s.purchases[0].vendor, "Sharma Traders");
    ASSERT_EQ(s.quotations.size(), 1);
    EXPECT_EQ(s.quotations[0].number, 14);
    ASSERT_EQ(s.meetings.size(), 1);
    EXPECT_EQ(s.meetings[0].heldOn, QDate(2024, 5, 1));
    EXPECT_EQ(s.meetings[0].project.id, "p1");
}

TEST(ChatRecords, RoomsAndMessages) {
    const QJsonObject room = fixtureObject("chat.json", "chat_room");
    // with() returns a changed copy, so the calls can be nested and room stays whole for the
    // mutations below. A room without a project and without messages is valid.
    const ChatRoom company = ChatRoom::fromJson(with(with(room, "project", "null"), "last_message", "null"));
    EXPECT_FALSE(company.project || company.lastMessage);
    // The middle value is JSON text: R"("p1")" is a string where the room needs a project object,
    // so the room is refused.
    expectMutations<ChatRoom>(
        room, {
                  {"last_message", R"({"id":"m9"})", false}, // one incomplete message fails the room list
                  {"project", R"("p1")", false},
              });
    // A reply may be null but not half filled: {"body":"Done"} fails the message, and so does a
    // file with only an id. The author and the time of creation are required.
    expectMutations<ChatMessage>(fixtureObject("chat.json", "chat_message"),
                                 {
                                     {"reply_to", R"({"body":"Done"})", false},
                                     {"reply_to", "null", true},
                                     {"author", "absent", false},
                                     {"created_at", "absent", false},
                                     {"file", R"({"id":"f4"})", false},
                                     {"project", "1", false},
                                 });
    // A page with no fields is an empty last page, not an error.
    const MessagePage empty = MessagePage::fromJson(QJsonObject{});
    EXPECT_TRUE(empty.results.isEmpty());
    EXPECT_FALSE(empty.hasMore);
}

TEST(ChatRecords, InboxAndSettings) {
    const QJsonObject notice = fixtureObject("chat.json", "notice");
    // Being absent and being of the wrong type are different cases: without target_id the notice
    // is read, but the number 17 is refused, not turned into "17". The data field is not held to a
    // shape, so even nested arrays pass.
    expectMutations<Notice>(notice, {
                                        {"target_id", "absent", true},
                                        {"target_id", "17", false},
                                        {"actor", R"("u2")", false},
                                        {"created_at", "absent", false},
                                        {"data", "[[[]]]", true},
                                    });
    // A missing target stays unset, so it can be told from an empty text.
    EXPECT_FALSE(Notice::fromJson(with(notice, "target_id", "absent")).targetId);
    // Counts are not converted from text either: "1" for unread fails the page, as the number 2
    // does for next.
    expectMutations<PagedNotice>(fixtureObject("chat.json", "paged_notice"),
                                 {
                                     {"next", "2", false},
                                     {"next", R"("/api/v1/me/notifications/?page=2")", true},
                                     {"unread", R"("1")", false},
                                 });

    const QJsonObject settings = fixtureObject("chat.json", "notification_settings");
    // One bad entry fails the whole record: a null beside a good category, or a number among the
    // muted keys. The number 1 does not pass for true.
    expectMutations<NotificationSettings>(settings, {
                                                        {"categories", R"([{"key":"chat"},null])", false},
                                                        {"categories", R"(["chat"])", false},
                                                        {"muted", "[3]", false},
                                                        {"push_enabled", "1", false},
                                                    });
    // Categories are kept as JSON objects and turned into text only when read through jsonText.
    // That is why the second one can give "7" and "true" here, while a number in muted is refused
    // above.
    const NotificationSettings s = NotificationSettings::fromJson(settings);
    ASSERT_EQ(s.categories.size(), 2);
    EXPECT_EQ(s.muted, QStringList{"chat"});
    // Keys and labels that are not texts are read as texts.
    EXPECT_EQ(jsonText(s.categories[0], QLatin1StringView("key")), "chat");
    EXPECT_EQ(jsonText(s.categories[0], QLatin1StringView("label")), "Chat messages");
    EXPECT_EQ(jsonText(s.categories[1], QLatin1StringView("key")), "7");
    EXPECT_EQ(jsonText(s.categories[1], QLatin1StringView("label")), "true");
    // Leaving muted out means that nothing is muted; only a wrong type is an error.
    EXPECT_TRUE(NotificationSettings::fromJson(with(settings, "muted", "absent")).muted.isEmpty());
}

TEST(ChatRecords, BadgesAndSearch) {
    // No count is required. The seven are summed, so one check covers them all.
    const Badges b = Badges::fromJson(QJsonObject{});
    EXPECT_EQ(b.notifications + b.toApprove + b.stepsToCheck + b.purchasesToApprove + b.expensesToPay + b.joinRequests +
                  b.chat,
              0);
    // A true is refused as a count, not read as 1.
    expectMutations<Badges>(fixtureObject("chat.json", "badges"),
                            {
                                {"to_do", R"("2")", false}, // validated though not held
                                {"chat", "true", false},
                            });
    // A search without hits may leave out all six lists, and each then reads as empty.
    const SearchResults none = SearchResults::fromJson(QJsonObject{});
    EXPECT_TRUE(none.tasks.isEmpty() && none.projects.isEmpty() && none.people.isEmpty() && none.purchases.isEmpty() &&
                none.quotations.isEmpty() && none.meetings.isEmpty());
    // One incomplete hit fails the whole result, not just its own entry. The last two rows mark
    // the limit for people: {} is refused, while an id alone is enough.
    expectMutations<SearchResults>(fixtureObject("chat.json", "search_results"),
                                   {
                                       {"tasks", R"([{"id":"t1","assignee":{}}])", false}, // no project
                                       {"tasks", R"([{"id":"t1","project":{}}])", false}, // no assignee
                                       {"meetings", R"([{"project":{}}])", false}, // no day
                                       {"meetings", R"([{"held_on":"2024-05-01"}])", false}, // no project
                                       {"projects", R"([{"color":1}])", false},
                                       {"people", "[{}]", false}, // a person needs an id
                                       {"people", R"([{"id":"u9"}])", true},
                                   });
}
