// The stand-in's tables. Append new steps at the end; never change a step that has
// shipped, so that a data folder made by an older build migrates on start.
#include "database.h"

// Builds the SQLite database from nothing as an ordered list of steps, each a list of SQL
// statements run one after another. Later steps work on what earlier ones made: step 3 adds
// columns to the projects table of step 2, step 4 rewrites its tasks, and steps 5 and 6 widen
// quotations and plan_steps. The order is therefore part of the data, both between steps and
// inside them, where a table comes before the indexes on it. Most records hang from orgs or users
// by foreign keys, so deleting a company or a person removes or unlinks rows by those rules.
const QList<QStringList> &schemaSteps() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Amounts are decimal text such as '0.00', yes/no columns are 0 or 1, and the expiry of
    // tokens and codes is an integer, which authenticate() compares as milliseconds. References to
    // an author, checker or payer use SET NULL, so the record outlives the person. Columns such as
    // record_files.owner_id, quotation_id, material_line and reply_to have no REFERENCES, so
    // SQLite neither checks them nor clears them when their target goes. join_code may be NULL for
    // many companies, as UNIQUE lets NULLs repeat.
    static const QList<QStringList> steps = {
        // 1: people, companies, sessions, codes, files
        {
            "CREATE TABLE users ("
            " id TEXT PRIMARY KEY,"
            " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            " password_digest TEXT NOT NULL,"
            " first_name TEXT NOT NULL DEFAULT '',"
            " last_name TEXT NOT NULL DEFAULT '',"
            " phone TEXT NOT NULL DEFAULT '',"
            " job_title TEXT NOT NULL DEFAULT '',"
            " timezone TEXT,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE orgs ("
            " id TEXT PRIMARY KEY,"
            " name TEXT NOT NULL,"
            " timezone TEXT,"
            " join_code TEXT UNIQUE,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE memberships ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " role TEXT NOT NULL,"
            " created_at TEXT NOT NULL,"
            " UNIQUE (org_id, user_id))",

            "CREATE TABLE join_requests ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " status TEXT NOT NULL,"
            " note TEXT NOT NULL DEFAULT '',"
            " reviewed_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " reviewed_at TEXT,"
            " created_at TEXT NOT NULL)",

            // Tokens are kept only as SHA-256 digests; pair links an access token to the
            // refresh token issued with it, so signing out ends both.
            "CREATE TABLE tokens ("
            " digest TEXT PRIMARY KEY,"
            " kind TEXT NOT NULL,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " pair TEXT NOT NULL,"
            " expires_at INTEGER NOT NULL)",
            "CREATE INDEX tokens_user ON tokens(user_id)",

            // E-mailed codes, as digests; one live code per address and purpose.
            "CREATE TABLE codes ("
            " email TEXT NOT NULL COLLATE NOCASE,"
            " purpose TEXT NOT NULL,"
            " digest TEXT NOT NULL,"
            " expires_at INTEGER NOT NULL,"
            " tries INTEGER NOT NULL DEFAULT 0,"
            " verified_at INTEGER,"
            " PRIMARY KEY (email, purpose))",

            "CREATE TABLE files ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT REFERENCES orgs(id) ON DELETE CASCADE,"
            " name TEXT NOT NULL,"
            " size INTEGER NOT NULL,"
            " content_type TEXT NOT NULL,"
            " stored_name TEXT NOT NULL,"
            " uploaded_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_at TEXT NOT NULL)",
        },
        // 2: projects and their plans, tasks, purchases, quotations, expenses, the inbox, chat
        {
            "CREATE TABLE projects ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " kind TEXT NOT NULL DEFAULT 'project',"
            " name TEXT NOT NULL,"
            " description TEXT NOT NULL DEFAULT '',"
            " client TEXT NOT NULL DEFAULT '',"
            " color TEXT NOT NULL DEFAULT '',"
            " status TEXT NOT NULL DEFAULT 'active',"
            " start_date TEXT,"
            " due_date TEXT,"
            " manager_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " checker_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " quotation_id TEXT,"
            " po_state TEXT NOT NULL DEFAULT 'not_needed',"
            " closed_at TEXT,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE INDEX projects_org ON projects(org_id)",

            "CREATE TABLE project_helpers ("
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " PRIMARY KEY (project_id, user_id))",

            "CREATE TABLE plan_steps ("
            " id TEXT PRIMARY KEY,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " track TEXT NOT NULL DEFAULT 'common',"
            " kind TEXT NOT NULL DEFAULT 'work',"
            " rule TEXT NOT NULL DEFAULT '',"
            " state TEXT NOT NULL DEFAULT 'not_started',"
            " needs_check INTEGER NOT NULL DEFAULT 0,"
            " note TEXT NOT NULL DEFAULT '',"
            " return_reason TEXT NOT NULL DEFAULT '',"
            " opened_at TEXT,"
            " handed_in_at TEXT,"
            " handed_in_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " checked_at TEXT,"
            " checked_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " finished_at TEXT,"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX plan_steps_project ON plan_steps(project_id, position)",

            "CREATE TABLE meetings ("
            " id TEXT PRIMARY KEY,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " held_on TEXT NOT NULL,"
            " title TEXT NOT NULL DEFAULT '',"
            " attendees TEXT NOT NULL DEFAULT '',"
            " points TEXT NOT NULL DEFAULT '',"
            " decisions TEXT NOT NULL DEFAULT '',"
            " created_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",

            "CREATE TABLE tasks ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " step_id TEXT REFERENCES plan_steps(id) ON DELETE SET NULL,"
            " quotation_id TEXT,"
            " number INTEGER NOT NULL,"
            " title TEXT NOT NULL,"
            " description TEXT NOT NULL DEFAULT '',"
            " status TEXT NOT NULL DEFAULT 'todo',"
            " priority TEXT NOT NULL DEFAULT 'normal',"
            " assignee_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " needs_approval INTEGER NOT NULL DEFAULT 1,"
            " requires_proof INTEGER NOT NULL DEFAULT 0,"
            " hold_reason TEXT NOT NULL DEFAULT '',"
            " start_date TEXT,"
            " due_date TEXT,"
            " due_time TEXT,"
            " is_declined INTEGER NOT NULL DEFAULT 0,"
            " decline_reason TEXT NOT NULL DEFAULT '',"
            " return_reason TEXT NOT NULL DEFAULT '',"
            " revision_count INTEGER NOT NULL DEFAULT 0,"
            " approved_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " started_at TEXT,"
            " submitted_at TEXT,"
            " completed_at TEXT,"
            " cancelled_at TEXT,"
            " held_at TEXT,"
            " declined_at TEXT,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE INDEX tasks_org ON tasks(org_id, status)",
            "CREATE INDEX tasks_project ON tasks(project_id)",
            "CREATE INDEX tasks_assignee ON tasks(assignee_id)",

            "CREATE TABLE task_co_workers ("
            " task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " PRIMARY KEY (task_id, user_id))",

            "CREATE TABLE task_checklist ("
            " id TEXT PRIMARY KEY,"
            " task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " text TEXT NOT NULL,"
            " is_done INTEGER NOT NULL DEFAULT 0,"
            " done_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " done_at TEXT)",

            "CREATE TABLE task_comments ("
            " id TEXT PRIMARY KEY,"
            " task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,"
            " author_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " body TEXT NOT NULL,"
            " edited_at TEXT,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE task_events ("
            " id TEXT PRIMARY KEY,"
            " task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,"
            " type TEXT NOT NULL,"
            " actor_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " from_status TEXT,"
            " to_status TEXT,"
            " note TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE task_attachments ("
            " id TEXT PRIMARY KEY,"
            " task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,"
            " file_id TEXT NOT NULL REFERENCES files(id) ON DELETE CASCADE,"
            " is_proof INTEGER NOT NULL DEFAULT 0,"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE purchases ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " kind TEXT NOT NULL DEFAULT 'project',"
            " project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,"
            " number INTEGER NOT NULL,"
            " title TEXT NOT NULL,"
            " status TEXT NOT NULL DEFAULT 'requested',"
            " vendor TEXT NOT NULL DEFAULT '',"
            " estimated_cost TEXT NOT NULL DEFAULT '0.00',"
            " actual_cost TEXT,"
            " needed_by TEXT,"
            " expected_on TEXT,"
            " requested_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " description TEXT NOT NULL DEFAULT '',"
            " link TEXT NOT NULL DEFAULT '',"
            " order_reference TEXT NOT NULL DEFAULT '',"
            " approved_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " approved_at TEXT,"
            " ordered_at TEXT,"
            " received_at TEXT,"
            " closed_at TEXT,"
            " closed_reason TEXT NOT NULL DEFAULT '',"
            " return_reason TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE INDEX purchases_org ON purchases(org_id, status)",

            "CREATE TABLE purchase_lines ("
            " id TEXT PRIMARY KEY,"
            " purchase_id TEXT NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " item TEXT NOT NULL,"
            " details TEXT NOT NULL DEFAULT '',"
            " quantity TEXT NOT NULL DEFAULT '1',"
            " unit TEXT NOT NULL DEFAULT '',"
            " estimated_cost TEXT NOT NULL DEFAULT '0.00',"
            " material_line TEXT)",

            "CREATE TABLE purchase_events ("
            " id TEXT PRIMARY KEY,"
            " purchase_id TEXT NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,"
            " type TEXT NOT NULL,"
            " actor_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " from_status TEXT,"
            " to_status TEXT,"
            " note TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL)",

            "CREATE TABLE quotations ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " number INTEGER NOT NULL,"
            " client TEXT NOT NULL DEFAULT '',"
            " title TEXT NOT NULL,"
            " status TEXT NOT NULL DEFAULT 'preparing',"
            " revision INTEGER NOT NULL DEFAULT 0,"
            " prepare_by TEXT,"
            " sent_at TEXT,"
            " decided_at TEXT,"
            " created_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " requirement_notes TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",

            "CREATE TABLE expenses ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " number INTEGER NOT NULL,"
            " user_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,"
            " spent_on TEXT NOT NULL,"
            " amount TEXT NOT NULL,"
            " description TEXT NOT NULL DEFAULT '',"
            " status TEXT NOT NULL DEFAULT 'submitted',"
            " paid_on TEXT,"
            " paid_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " paid_how TEXT NOT NULL DEFAULT '',"
            " decided_at TEXT,"
            " decision_note TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",

            "CREATE TABLE notifications ("
            " id TEXT PRIMARY KEY,"
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " org_id TEXT REFERENCES orgs(id) ON DELETE CASCADE,"
            " type TEXT NOT NULL,"
            " title TEXT NOT NULL,"
            " body TEXT NOT NULL DEFAULT '',"
            " actor_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " target_type TEXT NOT NULL DEFAULT '',"
            " target_id TEXT,"
            " is_read INTEGER NOT NULL DEFAULT 0,"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX notifications_user ON notifications(user_id, created_at)",

            // room is "org" for the company room, else the project's id.
            "CREATE TABLE chat_messages ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,"
            " author_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " body TEXT NOT NULL DEFAULT '',"
            " file_id TEXT REFERENCES files(id) ON DELETE SET NULL,"
            " reply_to TEXT,"
            " is_deleted INTEGER NOT NULL DEFAULT 0,"
            " edited_at TEXT,"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX chat_messages_room ON chat_messages(org_id, project_id, created_at)",

            "CREATE TABLE chat_reads ("
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " room TEXT NOT NULL,"
            " read_at TEXT NOT NULL,"
            " PRIMARY KEY (user_id, org_id, room))",
        },
        // 3: material lists, plan history, standard steps, the client's order and payments,
        // files kept with steps, purchases, quotations and expenses, notification settings
        {
            "CREATE TABLE material_lines ("
            " id TEXT PRIMARY KEY,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " kind TEXT NOT NULL DEFAULT 'material',"
            " position INTEGER NOT NULL,"
            " item TEXT NOT NULL,"
            " details TEXT NOT NULL DEFAULT '',"
            " quantity TEXT NOT NULL DEFAULT '1',"
            " unit TEXT NOT NULL DEFAULT '',"
            " estimated_cost TEXT,"
            " in_stock INTEGER NOT NULL DEFAULT 0,"
            " note TEXT NOT NULL DEFAULT '',"
            " created_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_at TEXT NOT NULL,"
            " updated_at TEXT NOT NULL)",
            "CREATE INDEX material_lines_project ON material_lines(project_id, kind, position)",

            // step_name is kept as it was at the time, so renamed or removed steps still read.
            "CREATE TABLE plan_events ("
            " id TEXT PRIMARY KEY,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " step_id TEXT REFERENCES plan_steps(id) ON DELETE SET NULL,"
            " step_name TEXT NOT NULL DEFAULT '',"
            " type TEXT NOT NULL,"
            " actor_id TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " note TEXT NOT NULL DEFAULT '',"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX plan_events_project ON plan_events(project_id, created_at)",

            "CREATE TABLE step_templates ("
            " id TEXT PRIMARY KEY,"
            " org_id TEXT NOT NULL REFERENCES orgs(id) ON DELETE CASCADE,"
            " position INTEGER NOT NULL,"
            " name TEXT NOT NULL,"
            " track TEXT NOT NULL DEFAULT 'common',"
            " kind TEXT NOT NULL DEFAULT 'work',"
            " rule TEXT NOT NULL DEFAULT '',"
            " needs_check INTEGER NOT NULL DEFAULT 0,"
            " default_on INTEGER NOT NULL DEFAULT 1)",
            "CREATE INDEX step_templates_org ON step_templates(org_id, position)",

            "ALTER TABLE projects ADD COLUMN po_number TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE projects ADD COLUMN po_value TEXT NOT NULL DEFAULT '0.00'",
            "ALTER TABLE projects ADD COLUMN po_date TEXT",
            "ALTER TABLE projects ADD COLUMN po_file_id TEXT REFERENCES files(id) ON DELETE SET NULL",
            "ALTER TABLE projects ADD COLUMN finance_notes TEXT NOT NULL DEFAULT ''",

            "CREATE TABLE payments ("
            " id TEXT PRIMARY KEY,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " label TEXT NOT NULL DEFAULT '',"
            " amount TEXT NOT NULL DEFAULT '0.00',"
            " due_date TEXT,"
            " received_on TEXT,"
            " is_received INTEGER NOT NULL DEFAULT 0,"
            " reference TEXT NOT NULL DEFAULT '',"
            " note TEXT NOT NULL DEFAULT '',"
            " recorded_by TEXT REFERENCES users(id) ON DELETE SET NULL,"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX payments_project ON payments(project_id)",

            // owner_kind is one of "step", "purchase", "quotation", "expense"; is_bill marks a
            // purchase's bill, revision the quotation revision a file belongs to.
            "CREATE TABLE record_files ("
            " id TEXT PRIMARY KEY,"
            " owner_kind TEXT NOT NULL,"
            " owner_id TEXT NOT NULL,"
            " file_id TEXT NOT NULL REFERENCES files(id) ON DELETE CASCADE,"
            " is_bill INTEGER NOT NULL DEFAULT 0,"
            " revision INTEGER NOT NULL DEFAULT 0,"
            " created_at TEXT NOT NULL)",
            "CREATE INDEX record_files_owner ON record_files(owner_kind, owner_id)",

            // muted is a JSON list of category keys.
            "CREATE TABLE notification_settings ("
            " user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,"
            " push_enabled INTEGER NOT NULL DEFAULT 1,"
            " email_summary INTEGER NOT NULL DEFAULT 0,"
            " muted TEXT NOT NULL DEFAULT '[]')",
        },
        // 4: a task's priority is "none", "high" or "critical"; the old words and default mean "none"
        {
            "UPDATE tasks SET priority = 'none' WHERE priority NOT IN ('none', 'high', 'critical')",
            "CREATE TRIGGER tasks_priority_none AFTER INSERT ON tasks WHEN NEW.priority = 'normal'"
            " BEGIN UPDATE tasks SET priority = 'none' WHERE id = NEW.id; END",
        },
        // 5: what the client asked to change, and why a quotation was turned down
        {
            "ALTER TABLE quotations ADD COLUMN rework_note TEXT NOT NULL DEFAULT ''",
            "ALTER TABLE quotations ADD COLUMN closed_reason TEXT NOT NULL DEFAULT ''",
        },
        // 6: the day a client signed a step off
        {
            "ALTER TABLE plan_steps ADD COLUMN client_approved_on TEXT",
        },
        // 7: the project a start with an Idempotency-Key made, so a repeat gets it again
        {
            "CREATE TABLE start_keys ("
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " key TEXT NOT NULL,"
            " project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,"
            " created_at TEXT NOT NULL,"
            " PRIMARY KEY (user_id, key))",
        },
        // 8: the first answer to a write with an Idempotency-Key, per user and key, so a
        // repeat gets it again and changes nothing; org_id is the company it was checked in
        {
            "CREATE TABLE request_keys ("
            " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
            " key TEXT NOT NULL,"
            " method TEXT NOT NULL,"
            " path TEXT NOT NULL,"
            " org_id TEXT,"
            " status INTEGER NOT NULL,"
            " content_type TEXT NOT NULL,"
            " body BLOB NOT NULL,"
            " created_at TEXT NOT NULL,"
            " PRIMARY KEY (user_id, key))",
        },
    };
    // SQLite cannot alter a column's default in place, which shapes the later steps. A task
    // inserted without a priority still takes 'normal' from step 2, and the trigger of step 4
    // turns it into 'none' straight after the insert; an UPDATE that writes 'normal' does not fire
    // it. A column added with NOT NULL must bring a default that is not NULL, as rework_note does
    // with '', because existing rows need a value. An added column with REFERENCES has to default
    // to NULL while foreign keys are enforced, as po_file_id does.
    return steps;
}
