// Texts made in shared blocks are ordinary QStrings: the same text as Qt's decoder
// makes, closed by a 0, and each one changed alone, whoever else shares its block.
#include "api/text_blocks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <thread>

TEST(TextBlocks, MakeTheTextQtsDecoderMakes) {
    // Sixteen-byte runs of ASCII broken by every kind of sequence at every place,
    // and texts around the length where they stop being made in a block.
    const QByteArray specials[] = {"", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\x7f"};
    for (const QByteArray &special : specials)
        for (int before = 0; before < 35; ++before)
            for (int after : {0, 1, 15, 16, 17, 33}) {
                const QByteArray utf8 = QByteArray(before, 'a') + special + QByteArray(after, 'b') + special;
                const QString made = blockText(utf8);
                ASSERT_EQ(made, QString::fromUtf8(utf8)) << utf8.toStdString();
                ASSERT_EQ(made.utf16()[made.size()], 0) << utf8.toStdString();
            }
    for (int n : {0, 255, 256, 257, 5000}) EXPECT_EQ(blockText(QByteArray(n, 'x')), QString(n, QLatin1Char('x')));
    EXPECT_FALSE(blockText(QByteArrayView("", 0)).isNull()); // an empty text, as Qt's decoder gives it
}

TEST(TextBlocks, EachTextChangesAlone) {
    // Enough texts to fill several blocks.
    QStringList texts, expected;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray utf8 = "text " + QByteArray::number(i) + (i % 3 ? "" : " \xc3\xa9");
        texts.append(blockText(utf8));
        expected.append(QString::fromUtf8(utf8));
    }
    texts[10].append(QStringLiteral(" and more"));
    texts[11].prepend(QStringLiteral("before "));
    texts[12].chop(2);
    expected[10].append(QStringLiteral(" and more"));
    expected[11].prepend(QStringLiteral("before "));
    expected[12].chop(2);
    EXPECT_EQ(texts, expected);

    // The last text left of its block may grow where the others stood.
    QString last = texts[2000];
    QString lastExpected = expected[2000];
    texts.clear();
    for (int i = 0; i < 200; ++i) last.append(QStringLiteral("0123456789"));
    for (int i = 0; i < 200; ++i) lastExpected.append(QStringLiteral("0123456789"));
    EXPECT_EQ(last, lastExpected);
    EXPECT_EQ(blockText("after"), QStringLiteral("after"));
}

TEST(TextBlocks, TextsOutliveTheThreadThatMadeThem) {
    QStringList texts;
    std::thread maker([&] {
        for (int i = 0; i < 100; ++i) texts.append(blockText("made elsewhere " + QByteArray::number(i)));
    });
    maker.join();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(texts[i], QStringLiteral("made elsewhere %1").arg(i));
}
