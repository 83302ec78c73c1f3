#include "api/json_reader.h"
#include "api/models/task.h"
#include "data/answers.h"
#include "data/read_aside.h"
#include "data/reader.h"
#include "signed_in_test.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

QByteArray card() {
    const auto doc = QJsonDocument::fromJson(testing_support::readFixture("records/task.json"));
    return QJsonDocument(doc.object().value("task_card").toObject()).toJson(QJsonDocument::Compact);
}

// `count` cards, each with its own id and a title of `titleLength` characters ending in its number.
QByteArray cards(int count, int titleLength, int round = 0) {
    const QByteArray one = card();
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(round) + "-" + QByteArray::number(i);
        QByteArray item = one;
        item.replace("\"id\":\"t1\"", "\"id\":\"c" + n + "\"");
        item.replace("Pull cable to panel", QByteArray(qMax(0, titleLength - int(n.size())), 'w') + n);
        items += (i ? "," : "") + item;
    }
    return "[" + items + "]";
}

// A read that waits for the main thread to let it go, and says where it ran.
QSemaphore gate;
std::atomic<QThread *> readOn{nullptr};
std::atomic<bool> letGo{false};

QList<TaskCard> gatedRead(const QByteArray &answer) {
    readOn = QThread::currentThread();
    // Read on the main thread, this would wait for nothing: no turn could let it go.
    letGo = gate.tryAcquire(1, 5000);
    return answers::many<TaskCard>(answer);
}

void resetGate() {
    while (gate.tryAcquire()) {}
    readOn = nullptr;
    letGo = false;
}

} // namespace

// A small answer is read where it arrives; a large one on a worker while the
// loop keeps turning, with the same records.
TEST(ReadAnswer, LargeAnswersAreReadWhileTheLoopTurns) {
    struct Case {
        const char *what;
        int count, titleLength;
        bool aside;
    };
    const Case cases[] = {
        {"a page of short texts", 20, 20, false},
        {"just under the threshold", 1, int(answers::kReadAsideFrom) - 2000, false},
        {"100 texts of 100 KB", 100, 100000, true},
        {"many short texts", 2000, 40, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        resetGate();
        const QByteArray answer = cards(k.count, k.titleLength);
        ASSERT_EQ(answer.size() >= answers::kReadAsideFrom, k.aside) << answer.size();
        // A read aside is let go from a later turn of the loop.
        if (k.aside)
            QTimer::singleShot(0, [] { gate.release(); });
        else
            gate.release();
        const QList<TaskCard> read = await(answers::readAnswer(answer, &gatedRead));
        EXPECT_TRUE(letGo);
        EXPECT_EQ(readOn != QThread::currentThread(), k.aside);
        ASSERT_EQ(read.size(), k.count);
        EXPECT_EQ(read.last().title.size(), k.titleLength);
        EXPECT_TRUE(read.last().title.endsWith("-" + QString::number(k.count - 1)));
        EXPECT_EQ(read, answers::many<TaskCard>(answer));
    }
    resetGate();
}

// What the read throws on the worker is thrown at the caller, as it would be there.
TEST(ReadAnswer, AFailedReadThrowsAtTheCaller) {
    const QByteArray list = cards(400, 1000);
    ASSERT_GE(list.size(), answers::kReadAsideFrom);
    const QByteArray notAPage = "{\"results\":" + list.left(list.size() - 1) + ",{\"id\":7}]}";
    EXPECT_THROW(await(answers::readAnswer(list, &answers::paged<TaskCard>)), ReadError); // not a page
    EXPECT_THROW(await(answers::readAnswer(notAPage, &answers::many<TaskCard>)), ReadError); // not a list
    const QByteArray brokenCard = list.left(list.size() - 1) + ",{\"id\":7}]";
    EXPECT_THROW(await(answers::readAnswer(brokenCard, &answers::many<TaskCard>)), ReadError);
}

// Records made on workers and dropped on the main thread while the next ones are
// being made: the texts share blocks across both, and every kept text stays whole.
TEST(ReadAnswer, RecordsMadeOnAWorkerLiveAndDieOnTheMainThread) {
    const auto titleOf = [](int round, qsizetype i) {
        const QString n = QString::number(round) + "-" + QString::number(i);
        return QString(24 + round % 5 - n.size(), u'w') + n;
    };
    QStringList kept, expected;
    QList<TaskCard> previous;
    for (int round = 0; round < 24; ++round) {
        auto reading = answers::readAnswer(cards(1500, 24 + round % 5, round), &answers::many<TaskCard>);
        // The last round's records go (some of their texts kept) while this one is read.
        for (qsizetype i = 0; i < previous.size(); i += 97) {
            kept << previous.at(i).title << previous.at(i).assignee.fullName;
            expected << titleOf(round - 1, i) << QStringLiteral("Vikram Shah");
        }
        previous.clear();
        previous = await(std::move(reading));
        ASSERT_EQ(previous.size(), 1500);
    }
    previous.clear();
    EXPECT_EQ(kept, expected);
}

namespace {
class ReadAsideReaderTest : public testing_support::SignedInTest {};
} // namespace

// A reader that goes while its answer is read on a worker takes nothing: the read
// ends, its records are dropped, and nothing is delivered to the reader.
TEST_F(ReadAsideReaderTest, AReaderDroppedDuringTheReadIsSafe) {
    resetGate();
    const QByteArray answer = cards(100, 20000);
    std::atomic<bool> resumed{false};
    auto fetch = [&resumed, answer](Api &, const QString &) -> QCoro::Task<QList<TaskCard>> {
        auto reading = answers::readAnswer(answer, &gatedRead);
        QList<TaskCard> read = co_await std::move(reading);
        resumed = true;
        co_return read;
    };
    auto *reader = new Reader<QList<TaskCard>>(*c, ReaderDeps{}, fetch);
    QPointer<ReaderBase> watch(reader);
    ASSERT_TRUE(waitUntil([&] { return readOn != nullptr; }));
    EXPECT_NE(readOn, QThread::currentThread());
    delete reader;
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return resumed.load(); }));
    EXPECT_TRUE(letGo);
    EXPECT_TRUE(watch.isNull());
    resetGate();
}
