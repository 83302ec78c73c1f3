#pragma once
// Loaded over a data reader: the reader's state drives what Loaded shows, and
// the builder gets the reader's current value. Loaded holds the reader weakly;
// the screen keeps the handle.
#include "data/reader.h"
#include "ui/kit/loaded.h"

#include <functional>

template <typename T> LoadedState loadedStateOf(const Reader<T> *reader) {
    LoadedState s;
    if (reader) {
        s.hasData = reader->value().has_value();
        s.error = reader->error();
        s.running = reader->running();
        s.dataVersion = reader->version();
    }
    return s;
}

template <typename T> std::function<void()> retryOf(const ReaderHandle<T> &reader) {
    std::weak_ptr<Reader<T>> weak = reader;
    return [weak] {
        if (auto r = weak.lock()) r->invalidate();
    };
}

// The reader's state decides what shows; `also` names the further readers and
// values the builder reads (followed by identity and version, see Loaded).
// `retryOf(reader)` is the usual retry: run the reader again.
template <typename T>
Loaded *loadedOver(const ReaderHandle<T> &reader, std::function<QWidget *(const T &)> build,
                   std::function<void()> retry = {}, QList<LoadedSource> also = {}, QWidget *parent = nullptr) {
    std::weak_ptr<Reader<T>> weak = reader;
    auto state = [weak] { return loadedStateOf<T>(weak.lock().get()); };
    auto builder = [weak, build]() -> QWidget * {
        auto r = weak.lock();
        if (!r || !r->value()) return nullptr;
        return build(*r->value());
    };
    auto *loaded = new Loaded(state, builder, std::move(retry), std::move(also), parent);
    loaded->follow(reader.get(), &ReaderBase::changed);
    return loaded;
}
