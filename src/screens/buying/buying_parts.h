#pragma once
// Small pieces the buying screens share: the kind chip, a Loaded that follows
// one reader, and the More menu of a request.
#include "api/models/purchase.h"
#include "core/sync_hub.h"
#include "data/reader.h"
#include "ui/kit/loaded.h"
#include "ui/prompts/sheets.h"

#include <QCoroTask>

class KindChip;

namespace buying {

// "General", "Company" or "Project" with its icon.
KindChip *kindChip(const QString &kind);

// The state of a reader as Loaded reads it.
template <typename T> LoadedState loadedStateOf(const ReaderHandle<T> &reader) {
    LoadedState s;
    if (!reader) return s;
    s.hasData = reader->value().has_value();
    s.error = reader->error();
    s.running = reader->running();
    s.dataVersion = reader->version();
    return s;
}

// A Loaded over one reader: rebuilt when the reader's value changes, "Try again" runs it again.
template <typename T> Loaded *loadedOver(const ReaderHandle<T> &reader, Loaded::Builder build) {
    std::weak_ptr<Reader<T>> weak = reader;
    auto *loaded = new Loaded([weak] { return loadedStateOf(weak.lock()); }, std::move(build), [weak] {
        if (auto r = weak.lock()) r->invalidate();
    });
    loaded->follow(reader.get(), &ReaderBase::changed);
    return loaded;
}

// The More menu's sheet and what the picked entry does.
QCoro::Task<void> runMenu(QWidget *context, Doing ref, PurchaseDetail request, QList<Choice<QString>> choices);

} // namespace buying
