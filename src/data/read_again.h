#pragma once
// After a write whose answer was lost: the record is read again, and its fresh
// value tells whether the write was done all the same (attempt's `settle`).
#include "data/reader.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <functional>

// Runs `reader` again and waits for that run; true when it brought a value that
// `shows` holds for. A failed read says no. The handle keeps the reader alive.
template <typename T> QCoro::Task<bool> readAgainShows(ReaderHandle<T> reader, std::function<bool(const T &)> shows) {
    if (!reader || !shows) co_return false;
    ReaderBase *base = reader.get();
    const int before = base->runs();
    base->invalidate();
    while (base->runs() <= before || base->running()) co_await qCoro(base, &ReaderBase::changed);
    co_return !reader->error() && reader->value() && shows(*reader->value());
}
