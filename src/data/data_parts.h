#pragma once
// What the data layer keeps in the container for the run: the readers and the
// chat rooms' controllers, each held by key.
#include "core/container.h"
#include "core/keyed_registry.h"
#include "data/chat_controller.h"
#include "data/reader.h"

struct DataParts final : ContainerPart {
    explicit DataParts(Container &container) : readers(container.sessionValues().orgId()) {}

    ReaderRegistry readers;
    // After the readers, so the controllers go first.
    KeyedRegistry<ChatController> chats;
};
