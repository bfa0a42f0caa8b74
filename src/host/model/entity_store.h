// The drawing's entities by index, in blocks of a fixed count: an entity never moves once added,
// and only the last block has room to spare.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "host/model/entities.h"

namespace host {

// Entities are built in place by placement new inside raw blocks of kBlock slots. A reference to
// an entity stays good until that entity is popped, because the blocks themselves are never
// reallocated.
class EntityStore {
  public:
    EntityStore() = default;
    EntityStore(const EntityStore&) = delete;
    EntityStore& operator=(const EntityStore&) = delete;
    // Popping from the back frees each block as soon as it empties, so the blocks go last to
    // first.
    ~EntityStore() {
        while (size_ > 0) {
            pop_back();
        }
    }

    std::size_t size() const { return size_; }
    Entity& operator[](std::size_t i) { return Slot(i); }
    const Entity& operator[](std::size_t i) const {
        return const_cast<EntityStore*>(this)->Slot(i);
    }
    Entity& back() { return Slot(size_ - 1); }

    void push_back(Entity&& entity) {
        // A block is allocated only when every slot is taken; with 256 entities in one block, the
        // 257th adds a second block.
        if (size_ == blocks_.size() * kBlock) {
            std::unique_ptr<Entity, Free> block(
                static_cast<Entity*>(::operator new(kBlock * sizeof(Entity))));
            blocks_.push_back(std::move(block));
        }
        new (&Slot(size_)) Entity(std::move(entity));
        ++size_;
    }
    void pop_back() {
        Slot(size_ - 1).~Entity();
        --size_;
        // Frees the last block once it holds nothing; popping from 257 down to 256 drops the
        // second block.
        if (size_ == (blocks_.size() - 1) * kBlock) {
            blocks_.pop_back();
        }
    }

  private:
    static constexpr std::size_t kBlock = 256;
    struct Free {
        void operator()(Entity* block) const { ::operator delete(block); }
    };
    // Index i is slot i % 256 of block i / 256; entity 300 is slot 44 of block 1.
    Entity& Slot(std::size_t i) { return blocks_[i / kBlock].get()[i % kBlock]; }

    std::vector<std::unique_ptr<Entity, Free>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace host
