#pragma once
// A short form in a prompt: several fields submitted as one map.
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

enum class AskKind { text, secret, number, money, day, choice, toggle };

struct Ask {
    QString key;
    QString label;
    AskKind kind = AskKind::text;
    QVariant initial; // QString, QDate or bool by kind; invalid when absent
    std::optional<QString> hint;
    std::optional<QString> help;
    int lines = 1;
    QList<QPair<QString, QString>> choices; // (value, label)
};

using AskSubmit = std::function<QCoro::Task<void>(QVariantMap values)>;

// The values of a form as they are submitted (exposed for tests).
QVariantMap askFormValues(const QList<Ask> &asks, const QHash<QString, QString> &texts,
                          const QHash<QString, QVariant> &held);

// Several fields submitted as one map; true when the submission succeeded,
// false on "Cancel" or dismissal. ApiErrors stay on the form, under the fields.
QCoro::Task<bool> askForm(QWidget *context, QString action, QList<Ask> asks, AskSubmit submit, QString title,
                          std::optional<QString> about = std::nullopt);
