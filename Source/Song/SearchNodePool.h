#pragma once

#include <cstdint>
#include <memory>

namespace corvane
{
/** Nodes one annotation's search may hold at a time. */
inline constexpr int defaultSearchNodePoolCapacity = 100000;

/** One node of a least-cost search: its place in the search tree, its costs
    and its state, with the pool's own links. */
template <typename State>
struct SearchNode
{
    enum class List : std::uint8_t { none, open, closed };

    SearchNode* parent = nullptr;
    SearchNode* child = nullptr; // set along the solution only
    float g = 0.0f;              // cost from the start
    float h = 0.0f;              // estimate to the goal (the annotators use 0)
    float f = 0.0f;              // g + h, the heap's order
    State state {};

    List list = List::none;
    int heapIndex = -1;

    SearchNode* poolPrevious = nullptr;
    SearchNode* poolNext = nullptr;
};

/** A fixed block of search nodes, allocated once, so that a search does not
    allocate per node. Free and used nodes are kept in two doubly linked
    lists; take() answers null when every node is in use, and the search
    then goes on without that node. Nodes are constructed when first taken,
    so a short search touches only the memory it uses.

    Used by one search on one thread.
*/
template <typename State>
class SearchNodePool
{
public:
    using Node = SearchNode<State>;

    explicit SearchNodePool (int capacity = defaultSearchNodePoolCapacity)
        : nodeCount (capacity > 0 ? capacity : 0),
          nodes (std::allocator<Node>().allocate ((std::size_t) nodeCount))
    {
    }

    ~SearchNodePool()
    {
        std::destroy_n (nodes, constructed);
        std::allocator<Node>().deallocate (nodes, (std::size_t) nodeCount);
    }

    SearchNodePool (const SearchNodePool&) = delete;
    SearchNodePool& operator= (const SearchNodePool&) = delete;

    /** A node reset to its defaults, or null when the pool is exhausted. */
    Node* take()
    {
        Node* node = freeHead;
        if (node != nullptr)
        {
            unlink (freeHead, node);
            *node = Node {};
        }
        else if (constructed < nodeCount)
        {
            node = std::construct_at (nodes + constructed++);
        }
        else
        {
            return nullptr;
        }

        link (usedHead, node);
        ++used;
        return node;
    }

    void release (Node* node)
    {
        unlink (usedHead, node);
        link (freeHead, node);
        --used;
    }

    int getNumUsed() const noexcept { return used; }
    int getCapacity() const noexcept { return nodeCount; }

private:
    static void unlink (Node*& head, Node* node)
    {
        if (node->poolPrevious != nullptr)
            node->poolPrevious->poolNext = node->poolNext;
        else
            head = node->poolNext;
        if (node->poolNext != nullptr)
            node->poolNext->poolPrevious = node->poolPrevious;
        node->poolPrevious = node->poolNext = nullptr;
    }

    static void link (Node*& head, Node* node)
    {
        node->poolPrevious = nullptr;
        node->poolNext = head;
        if (head != nullptr)
            head->poolPrevious = node;
        head = node;
    }

    const int nodeCount;
    Node* const nodes;
    int constructed = 0; // nodes[0..constructed) have been taken at least once
    Node* freeHead = nullptr;
    Node* usedHead = nullptr;
    int used = 0;
};
} // namespace corvane
