#pragma once
// One or several choices from a list in a prompt.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

template <typename T> struct Choice {
    T value;
    QString label;
    std::optional<QString> subtitle;
    QWidget *leading = nullptr; // pickOne only
};

struct ChoiceRow {
    QString label;
    std::optional<QString> subtitle;
    QWidget *leading = nullptr;
};

// The index-based forms behind pickOne and pickMany.
QCoro::Task<std::optional<int>> pickOneIndex(QWidget *context, QList<ChoiceRow> rows, QString title, int selected);
QCoro::Task<std::optional<QList<int>>> pickManyIndex(QWidget *context, QString action, QList<ChoiceRow> rows,
                                                     QList<int> chosen, QString title);

template <typename T>
QCoro::Task<std::optional<T>> pickOne(QWidget *context, QList<Choice<T>> choices, QString title,
                                      std::optional<T> selected = std::nullopt) {
    QList<ChoiceRow> rows;
    int sel = -1;
    for (int i = 0; i < choices.size(); ++i) {
        rows.append({choices[i].label, choices[i].subtitle, choices[i].leading});
        if (sel < 0 && selected && choices[i].value == *selected) sel = i;
    }
    const std::optional<int> i = co_await pickOneIndex(context, rows, title, sel);
    if (!i || *i < 0 || *i >= choices.size()) co_return std::nullopt;
    co_return choices[*i].value;
}

// The chosen values in the order they were chosen (the given ones first).
template <typename T>
QCoro::Task<std::optional<QList<T>>> pickMany(QWidget *context, QString action, QList<Choice<T>> choices,
                                              QList<T> chosen, QString title) {
    QList<ChoiceRow> rows;
    for (const auto &c : choices) rows.append({c.label, c.subtitle, nullptr});
    // Values not among the choices stay in the set as they are.
    QList<int> start;
    QList<T> outside;
    for (const T &v : chosen) {
        int at = -1;
        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].value == v) at = i;
        if (at >= 0)
            start.append(at);
        else
            outside.append(v);
    }
    const auto picked = co_await pickManyIndex(context, action, rows, start, title);
    if (!picked) co_return std::nullopt;
    QList<T> out = outside;
    for (int i : *picked) out.append(choices[i].value);
    co_return out;
}
