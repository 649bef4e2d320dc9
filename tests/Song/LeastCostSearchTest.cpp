/*
 * Tests LeastCostSearch against a tiny weighted graph that GraphSearch supplies as the problem:
 * start and goal states, a goal test, a key, step costs and successors. Each search test builds a
 * graph and runs the search with a node-pool capacity. It then checks the path read through
 * forEachSolutionState and the order in which GraphSearch recorded its expanded nodes. The last
 * test drives SearchNodePool directly to check its take and release bookkeeping.
 */
#include "Song/LeastCostSearch.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace corvane
{
namespace
{
/** A small weighted graph; a state is a node number (kept in `first`). */
struct GraphSearch
{
    struct State
    {
        // first holds the node; last holds the predecessor node, or -1 for the goal state, which
        // solutionOf turns into a negative entry.
        int first = 0;
        int last = 0;
    };

    std::multimap<int, std::pair<int, float>> edges; // from -> (to, cost)
    int startNode = 0;
    int goalNode = 0;
    // Nodes in the order successors was called on them, so tests can check expansion order and
    // that no node is expanded twice.
    std::vector<int> expanded;

    State startState() const { return { startNode, startNode }; }
    State goalState() const { return { goalNode, -1 }; }
    bool isGoal (const State& s) const { return s.first == goalNode; }
    // Only the node number enters the key, so states at the same node reached from different
    // predecessors count as one search state.
    SearchKey keyOf (const State& s) const { return { s.first, 0, 0 }; }

    float stepCost (const State& from, const State& to) const
    {
        const auto [begin, end] = edges.equal_range (from.first);
        for (auto it = begin; it != end; ++it)
            if (it->second.first == to.first)
                return it->second.second;
        // A pair with no edge gets cost 1000 instead of an error; in diamond, for example, 0 to 3
        // has no edge.
        return 1000.0f;
    }

    template <typename Emit>
    void successors (const State& from, Emit&& emit)
    {
        expanded.push_back (from.first);
        const auto [begin, end] = edges.equal_range (from.first);
        for (auto it = begin; it != end; ++it)
            emit (State { it->second.first, from.first });
    }
};

std::vector<int> solutionOf (const LeastCostSearch<GraphSearch>& search)
{
    std::vector<int> path;
    // The callback's number must equal the count so far, so states are expected in path order from
    // the start, numbered from 0.
    search.forEachSolutionState ([&] (const GraphSearch::State& s, int number) {
        EXPECT_EQ (number, (int) path.size());
        // The goal state (last == -1) is stored negated, so node 3 appears as -3.
        path.push_back (s.last == -1 ? -s.first : s.first);
    });
    return path;
}

GraphSearch diamond()
{
    // 0 -> 2 directly costs 5, through 1 only 2; node 3 is the goal.
    GraphSearch graph;
    // Costs from 0: node 1 is 1, node 4 is 1.5, node 2 is 2 through 1 (not 5 direct), node 3 is 3;
    // node 4 is a dead end.
    graph.edges = { { 0, { 2, 5.0f } }, { 0, { 1, 1.0f } }, { 1, { 2, 1.0f } }, { 2, { 3, 1.0f } }, { 1, { 4, 0.5f } } };
    graph.goalNode = 3;
    return graph;
}

TEST (LeastCostSearchTest, ACheaperPathReplacesAnOpenNodeAndTheGoalNodeEndsThePath)
{
    auto graph = diamond();
    LeastCostSearch<GraphSearch> search (graph, 100);
    ASSERT_TRUE (search.run());
    // The goal's own node (marked negative) replaces the node that reached it.
    EXPECT_EQ (solutionOf (search), (std::vector<int> { 0, 1, 2, -3 }));
    // Expansion follows cost: 0 at 0, 1 at 1, 4 at 1.5, 2 at 2; the goal 3 is not expanded, and 2
    // is expanded once although first opened at cost 5.
    EXPECT_EQ (graph.expanded, (std::vector<int> { 0, 1, 4, 2 })) << "cheapest first, node 2 once";
}

TEST (LeastCostSearchTest, AStartThatIsTheGoalIsTheWholeSolution)
{
    auto graph = diamond();
    graph.goalNode = 0;
    LeastCostSearch<GraphSearch> search (graph, 100);
    ASSERT_TRUE (search.run());
    EXPECT_EQ (solutionOf (search), std::vector<int> { 0 });
    // A start that already satisfies isGoal ends the search before any successors call.
    EXPECT_TRUE (graph.expanded.empty());
}

TEST (LeastCostSearchTest, FailsWhenTheGoalCannotBeReached)
{
    auto graph = diamond();
    graph.goalNode = 9;
    LeastCostSearch<GraphSearch> search (graph, 100);
    EXPECT_FALSE (search.run());
    // Goal 9 is absent, so the five reachable nodes 0 to 4 are each expanded once before run
    // returns false.
    EXPECT_EQ (graph.expanded.size(), 5u) << "every reachable node once";
}

TEST (LeastCostSearchTest, SuccessorsWithoutAPoolNodeAreDropped)
{
    struct Case
    {
        int capacity;
        bool found;
    };
    // Start and goal take two nodes; the path needs two more held at once.
    for (const auto& c : { Case { 0, false }, Case { 2, false }, Case { 3, false }, Case { 4, true } })
    {
        SCOPED_TRACE (testing::Message() << "capacity " << c.capacity);
        GraphSearch chain;
        chain.edges = { { 0, { 1, 1.0f } }, { 1, { 2, 1.0f } } };
        chain.goalNode = 2;
        LeastCostSearch<GraphSearch> search (chain, c.capacity);
        EXPECT_EQ (search.run(), c.found);
        // Use never exceeds the capacity, including a capacity of 0.
        EXPECT_LE (search.getNumNodesUsed(), c.capacity);
    }
}

TEST (LeastCostSearchTest, ThePoolHandsOutEachNodeOnceUntilItIsReleased)
{
    SearchNodePool<int> pool (3);
    auto* a = pool.take();
    auto* b = pool.take();
    auto* c = pool.take();
    ASSERT_NE (c, nullptr);
    // A pool of three gives null on the fourth take.
    EXPECT_EQ (pool.take(), nullptr);
    EXPECT_EQ (pool.getNumUsed(), 3);

    b->state = 42;
    b->g = 7.0f;
    pool.release (b);
    EXPECT_EQ (pool.getNumUsed(), 2);
    auto* again = pool.take();
    EXPECT_EQ (again, b);
    // A node taken again after release has its state and g reset to defaults.
    EXPECT_EQ (again->state, 0) << "a reused node starts afresh";
    EXPECT_EQ (again->g, 0.0f);

    pool.release (a);
    pool.release (c);
    pool.release (again);
    EXPECT_EQ (pool.getNumUsed(), 0);
    // After every node is released, exactly three takes succeed again.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE (pool.take(), nullptr);
    EXPECT_EQ (pool.take(), nullptr);
}
} // namespace
} // namespace corvane
