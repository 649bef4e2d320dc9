#pragma once

#include "Song/SearchNodePool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace corvane
{
/** What makes two search states the same: the run of events they cover and,
    for the finger search, which fingering of the run they hold. */
struct SearchKey
{
    int first = 0;
    int last = 0;
    int variant = 0;

    bool operator== (const SearchKey&) const = default;
};

struct SearchKeyHash
{
    std::size_t operator() (const SearchKey& k) const noexcept
    {
        auto mix = (std::uint64_t) (std::uint32_t) k.first * 0x9E3779B97F4A7C15ull;
        mix ^= (std::uint64_t) (std::uint32_t) k.last + 0x7F4A7C159E3779B9ull + (mix << 6) + (mix >> 2);
        mix ^= (std::uint64_t) (std::uint32_t) k.variant + 0x94D049BB133111EBull + (mix << 6) + (mix >> 2);
        return (std::size_t) mix;
    }
};

/** A least-cost graph search with a zero estimate (the cheapest path wins),
    shared by the grip and finger annotators.

    The problem supplies the state type and:
      State startState(), State goalState(), bool isGoal (const State&),
      void successors (const State&, Emit) calling emit (const State&) per successor,
      float stepCost (const State& from, const State& to),
      SearchKey keyOf (const State&).

    The open list is a binary min-heap on f whose push moves a node up only
    past parents with strictly greater f, so equal costs leave in the order
    the heap gives them. A successor is dropped when an open or closed node of
    its state is at least as cheap, else it replaces that node. Same states
    are found through a hash index, never by scanning the lists. Nodes come
    from a fixed pool; a successor that gets none is dropped and the search
    goes on. The popped goal is replaced by the goal state's own node, whose
    parent it takes.

    One search per object, on the caller's thread; nothing is shared.
*/
template <typename Problem>
class LeastCostSearch
{
public:
    using State = typename Problem::State;
    using Node = SearchNode<State>;

    LeastCostSearch (Problem& problemToSolve, int poolCapacity) : problem (problemToSolve), pool (poolCapacity)
    {
        index.reserve ((std::size_t) std::min (pool.getCapacity(), 1 << 16));
        open.reserve ((std::size_t) std::min (pool.getCapacity(), 1 << 16));
    }

    /** True when a path reached the goal; forEachSolutionState then walks it. */
    bool run()
    {
        start = pool.take();
        Node* goal = pool.take();
        if (start == nullptr || goal == nullptr)
            return false;

        start->state = problem.startState();
        goal->state = problem.goalState();
        push (start);

        while (! open.empty())
        {
            Node* n = popCheapest();

            if (problem.isGoal (n->state))
            {
                if (n == start)
                {
                    pool.release (goal);
                    return true;
                }

                goal->parent = n->parent;
                goal->g = goal->f = n->g;
                index.erase (problem.keyOf (n->state));
                pool.release (n);
                for (Node* node = goal; node != start; node = node->parent)
                    node->parent->child = node;
                return true;
            }

            expand (n);
            n->list = Node::List::closed;
        }
        return false;
    }

    /** The solution's states from the start on, with their place 0, 1, 2, ... */
    template <typename Visit>
    void forEachSolutionState (Visit&& visit) const
    {
        int number = 0;
        for (const Node* node = start; node != nullptr; node = node->child)
            visit (node->state, number++);
    }

    int getNumNodesUsed() const noexcept { return pool.getNumUsed(); }

private:
    void expand (Node* n)
    {
        successorNodes.clear();
        problem.successors (n->state, [this] (const State& s) {
            if (Node* node = pool.take())
            {
                node->state = s;
                successorNodes.push_back (node);
            }
        });

        for (Node* s : successorNodes)
        {
            const float g = n->g + problem.stepCost (n->state, s->state);
            const auto key = problem.keyOf (s->state);
            const auto found = index.find (key);

            if (found != index.end() && found->second->g <= g)
            {
                pool.release (s);
                continue;
            }

            s->parent = n;
            s->g = g;
            s->h = 0.0f;
            s->f = g;

            if (found != index.end())
            {
                // With a zero estimate and costs of at least zero a closed
                // node is never beaten, so this replaces open nodes only.
                Node* beaten = found->second;
                if (beaten->list == Node::List::open)
                    removeFromHeap (beaten);
                pool.release (beaten);
                index.erase (found);
            }

            push (s);
        }
    }

    void push (Node* node)
    {
        node->list = Node::List::open;
        node->heapIndex = (int) open.size();
        open.push_back (node);
        index[problem.keyOf (node->state)] = node;
        siftUp (node->heapIndex);
    }

    Node* popCheapest()
    {
        Node* top = open.front();
        removeFromHeap (top);
        return top;
    }

    void removeFromHeap (Node* node)
    {
        const int at = node->heapIndex;
        Node* last = open.back();
        open.pop_back();
        node->heapIndex = -1;
        node->list = Node::List::none;

        if (last == node)
            return;

        place (last, at);
        siftDown (at);
        siftUp (last->heapIndex);
    }

    void place (Node* node, int at)
    {
        open[(std::size_t) at] = node;
        node->heapIndex = at;
    }

    void siftUp (int at)
    {
        Node* node = open[(std::size_t) at];
        while (at > 0)
        {
            const int parent = (at - 1) / 2;
            if (! (open[(std::size_t) parent]->f > node->f))
                break;
            place (open[(std::size_t) parent], at);
            at = parent;
        }
        place (node, at);
    }

    void siftDown (int at)
    {
        const int size = (int) open.size();
        Node* node = open[(std::size_t) at];
        for (;;)
        {
            int smallest = 2 * at + 1;
            if (smallest >= size)
                break;
            if (smallest + 1 < size && open[(std::size_t) smallest + 1]->f < open[(std::size_t) smallest]->f)
                ++smallest;
            if (! (open[(std::size_t) smallest]->f < node->f))
                break;
            place (open[(std::size_t) smallest], at);
            at = smallest;
        }
        place (node, at);
    }

    Problem& problem;
    SearchNodePool<State> pool;
    std::vector<Node*> open;
    std::unordered_map<SearchKey, Node*, SearchKeyHash> index; // open and closed nodes by state
    std::vector<Node*> successorNodes;
    Node* start = nullptr;
};
} // namespace corvane
