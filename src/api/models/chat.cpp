/*
 * Turns JSON about chat, the inbox, the navigation counters and search hits into plain records,
 * returned by value. Each fromJson opens a JsonReader with its own record's layout, copies the
 * keys the program uses into fields, and passes others to check calls, whose values are not kept.
 * Records nest by naming another record type in required, optional or list, so a room reads its
 * last message, and that message its author, file and quote. The reader is local to the call, so
 * records share no state. A checked key cannot affect operator==, which compares only fields.
 */
#include "api/models/chat.h"
#include "api/json_reader.h"

// The quoted message's id is checked but has no field, so a quote cannot be traced back to its
// message from this record, and two quotes with the same author and body compare equal.
ReplyRef ReplyRef::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ReplyRef>);
    ReplyRef q;
    r.checkText("id");
    q.author = r.required<UserBrief>("author");
    q.body = r.text("body");
    return q;
}

ChatMessage ChatMessage::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ChatMessage>);
    ChatMessage m;
    m.id = r.id("id");
    r.checkText("org");
    r.checkText("project");
    m.author = r.required<UserBrief>("author");
    m.body = r.text("body");
    m.file = r.optional<StoredFile>("file");
    // A ReplyRef has no reply of its own, so quoting stops after one level: a reply to a reply
    // carries only the message it answers directly. This also keeps the nesting of ChatRoom,
    // ChatMessage and ReplyRef at a fixed depth.
    m.replyTo = r.optional<ReplyRef>("reply_to");
    m.isDeleted = r.flag("is_deleted");
    m.editedAt = r.optTime("edited_at");
    m.createdAt = r.time("created_at");
    return m;
}

ChatRoom ChatRoom::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<ChatRoom>);
    ChatRoom c;
    r.checkText("org");
    c.project = r.optional<ProjectRef>("project");
    c.title = r.text("title");
    c.unread = r.integer("unread");
    c.lastMessage = r.optional<ChatMessage>("last_message");
    return c;
}

MessagePage MessagePage::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<MessagePage>);
    MessagePage p;
    // This is the key whose array JsonTape::read can cut to mostResults elements when it stands in
    // the top object, so the list may be shorter than the text. hasMore is the server's flag and
    // is not worked out from the list's length.
    p.results = r.list<ChatMessage>("results");
    p.hasMore = r.flag("has_more");
    return p;
}

Notice Notice::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Notice>);
    Notice n;
    n.id = r.id("id");
    n.type = r.text("type");
    n.title = r.text("title");
    n.body = r.text("body");
    r.checkText("org");
    r.checkOptional<UserBrief>("actor");
    n.targetType = r.text("target_type");
    // Kept as an optional, so a notice without a target id stays distinct from one whose id is an
    // empty text.
    n.targetId = r.optText("target_id");
    // "data" is ignored: any value is accepted.
    r.checkInteger("count");
    n.isRead = r.flag("is_read");
    n.createdAt = r.time("created_at");
    return n;
}

PagedNotice PagedNotice::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<PagedNotice>);
    PagedNotice p;
    // The page's totals and links are checked and dropped. Two pages with the same notices are
    // therefore equal even if one says 3 unread and the other 4.
    r.checkInteger("unread");
    r.checkInteger("count");
    r.checkText("next");
    r.checkText("previous");
    p.results = r.list<Notice>("results");
    return p;
}

NotificationSettings NotificationSettings::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<NotificationSettings>);
    NotificationSettings s;
    r.checkFlag("push_enabled");
    r.checkFlag("email_summary");
    s.muted = r.texts("muted");
    // Kept as loose JSON objects, so a category's other members stay available to callers without
    // a field here.
    s.categories = r.objects("categories");
    return s;
}

// The to_do and declined counters are checked but not kept. If only to_do goes from 3 to 4, the
// old and new Badges compare equal, so code that compares them sees no change.
Badges Badges::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<Badges>);
    Badges b;
    b.notifications = r.integer("notifications");
    r.checkInteger("to_do");
    b.toApprove = r.integer("to_approve");
    r.checkInteger("declined");
    b.stepsToCheck = r.integer("steps_to_check");
    b.purchasesToApprove = r.integer("purchases_to_approve");
    b.expensesToPay = r.integer("expenses_to_pay");
    b.joinRequests = r.integer("join_requests");
    b.chat = r.integer("chat");
    return b;
}

FoundTask FoundTask::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundTask>);
    FoundTask t;
    t.id = r.id("id");
    r.checkInteger("number");
    t.title = r.text("title");
    t.status = r.text("status");
    r.check<ProjectRef>("project");
    t.assignee = r.required<UserBrief>("assignee");
    return t;
}

FoundProject FoundProject::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundProject>);
    FoundProject p;
    p.id = r.id("id");
    p.name = r.text("name");
    p.client = r.text("client");
    r.checkText("color");
    p.status = r.text("status");
    return p;
}

FoundPerson FoundPerson::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundPerson>);
    FoundPerson p;
    p.id = r.id("id");
    p.email = r.text("email");
    p.fullName = r.text("full_name");
    r.checkText("avatar_url");
    p.jobTitle = r.text("job_title");
    r.checkText("role");
    return p;
}

FoundPurchase FoundPurchase::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundPurchase>);
    FoundPurchase p;
    p.id = r.id("id");
    p.number = r.integer("number");
    p.title = r.text("title");
    p.status = r.text("status");
    p.vendor = r.text("vendor");
    return p;
}

FoundQuotation FoundQuotation::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundQuotation>);
    FoundQuotation q;
    q.id = r.id("id");
    q.number = r.integer("number");
    q.title = r.text("title");
    q.client = r.text("client");
    r.checkText("status");
    return q;
}

FoundMeeting FoundMeeting::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<FoundMeeting>);
    FoundMeeting m;
    // The id goes no further than this check, so two meetings with the same day, title and project
    // cannot be told apart afterwards.
    r.checkText("id");
    m.heldOn = r.day("held_on");
    m.title = r.text("title");
    m.project = r.required<ProjectRef>("project");
    return m;
}

SearchResults SearchResults::fromJson(const JsonSource &json) {
    const JsonReader r(json, jsonLayout<SearchResults>);
    SearchResults s;
    s.tasks = r.list<FoundTask>("tasks");
    s.projects = r.list<FoundProject>("projects");
    s.people = r.list<FoundPerson>("people");
    s.purchases = r.list<FoundPurchase>("purchases");
    s.quotations = r.list<FoundQuotation>("quotations");
    s.meetings = r.list<FoundMeeting>("meetings");
    return s;
}
