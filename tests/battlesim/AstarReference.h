/*
 * Searches a grid best-first, with open tiles ordered by f = g + h in a binary heap, and returns a
 * node whose parent links lead back to the start. FindPath clears the last search, opens the
 * start's neighbours, then closes the heap's root and updates the tiles around it until the goal
 * is closed or the heap is empty. Blocks and occupiers outlive a search; the returned node is
 * overwritten by the next one.
 */
#pragma once
// A plain, deliberately unoptimised path finder written straight from the
// algorithm's description: a full reset before every search, a linear scan of
// the heap to find a node whose key decreases, swap-based heap moves and step
// costs computed from coordinates. Tests and benchmarks compare the production
// grid (battlesim/CAstar.h) against it, tile for tile. The one liberty taken is
// the saturation of costs at CAstar::MAX_COST, which the production grid shares.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battlesim/CAstar.h"
#include "battlesim/CEntity.h"

namespace astarref {

struct Node {
  bool occupy = false;
  int g = 0;
  int h = 0;
  int f = 0;
  // 1 is untouched by this search, 2 is in the heap, 4 is closed for good.
  int8_t state = 1;
  int col = 0;
  int row = 0;
  CEntity* build = nullptr;
  Node* parent = nullptr;
  void computeF() { f = g + h; }
};

class ReferenceAstar {
 public:
  ReferenceAstar(int cols, int rows) : cols_(cols), rows_(rows) {
    nodes_.resize(rows);
    for (int r = 0; r < rows; ++r) {
      nodes_[r].resize(cols);
      for (int c = 0; c < cols; ++c) {
        nodes_[r][c].col = c;
        nodes_[r][c].row = r;
      }
    }
    // Slot 0 stays unused so that slot / 2 is the parent. A tile enters the heap at most once per
    // search, so one slot each is enough.
    heap_.assign(static_cast<size_t>(cols) * rows + 1, nullptr);
  }

  bool IsInMap(int c, int r) const { return c >= 0 && c < cols_ && r >= 0 && r < rows_; }
  void SetOccupy(int c, int r, bool v) {
    if (IsInMap(c, r)) nodes_[r][c].occupy = v;
  }
  void SetBuild(int c, int r, CEntity* e) {
    if (IsInMap(c, r)) nodes_[r][c].build = e;
  }

  Node* FindPath(int sc, int sr, int gc, int gr, bool avoid, bool walls) {
    if (!IsInMap(sc, sr) || !IsInMap(gc, gr)) return nullptr;
    if (sc == gc && sr == gr) return nullptr;
    ResetAstar();
    goalCol_ = gc;
    goalRow_ = gr;
    Node* start = &nodes_[sr][sc];
    start->state = 4;
    heap_[1] = start;
    heapCount_ = 1;
    // The start stays at the root with f 0, so the loop's first round takes it again; its
    // neighbours are then open at the same g and nothing changes.
    UpdateNeighbours(start, avoid, walls);
    bestH_ = 999999;
    best_ = start;
    while (heapCount_ > 0) {
      Node* n = heap_[1];
      n->state = 4;
      // Strictly less, so the first closed of equally near nodes wins. The start is left out
      // because its h stays 0 and would beat every other tile.
      if (n->h < bestH_ && n != best_ && n->parent != nullptr) {
        best_ = n;
        bestH_ = n->h;
      }
      if (n->col == goalCol_ && n->row == goalRow_) break;
      PopHeap();
      UpdateNeighbours(n, avoid, walls);
    }
    return best_;
  }

 private:
  void ResetAstar() {
    for (auto& row : nodes_) {
      for (Node& n : row) {
        n.state = 1;
        n.g = n.h = n.f = 0;
        n.parent = nullptr;
      }
    }
    for (auto& slot : heap_) slot = nullptr;
    heapCount_ = 0;
  }

  void UpdateNeighbours(Node* n, bool avoid, bool walls) {
    static const int offsets[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    for (const auto& o : offsets) UpdateNode(n->col + o[0], n->row + o[1], 0, n, avoid, walls);
  }

  static int Saturate(int64_t v) {
    return v > CAstar::MAX_COST ? CAstar::MAX_COST : static_cast<int>(v);
  }

  int computG(Node* from, Node* to) {
    int dc = to->col - from->col;
    int dr = to->row - from->row;
    int cost;
    if (dc == 0 || dr == 0) {
      cost = 12;
    } else if (dc == dr) {
      cost = 10;
    } else {
      cost = 20;
    }
    return Saturate(static_cast<int64_t>(from->g) + cost);
  }

  int computH(Node* /*from*/, Node* to) {
    // Can overestimate, so the path need not be the cheapest: from (2,2) to (6,6) this gives 80,
    // while four diagonal steps cost 40.
    return 10 * (std::abs(to->col - goalCol_) + std::abs(to->row - goalRow_));
  }

  void UpdateNode(int c, int r, int /*cost*/, Node* parent, bool avoid, bool walls) {
    if (!IsInMap(c, r)) return;
    Node* m = &nodes_[r][c];
    int g = computG(parent, m);
    int h = computH(parent, m);
    if ((avoid && m->occupy) || m->state == 4) return;
    if (walls && m->build != nullptr && !m->build->isDead() && m->build->getNameID() == 30000) {
      // Multiplies the whole cost so far, not just this step: a straight step from g 12 makes 24,
      // then 240. With h scaled too, a wall beside the goal has h 100 and ranks as farther than a
      // plain tile with h 90.
      g = Saturate(static_cast<int64_t>(g) * 10);
      h *= 10;
    }
    if (m->state != 2) {
      m->g = g;
      m->h = h;
      m->f = g + h;
      m->parent = parent;
      PushHeap(m);
      return;
    }
    if (g >= m->g) return;
    m->parent = parent;
    m->h = h;
    m->g = g;
    m->computeF();
    // State 2 means the scan will find m. Its h is unchanged, so f can only fall and moving up is
    // enough.
    int slot = 0;
    for (int i = 1; i <= heapCount_; ++i) {
      if (heap_[i]->col == m->col && heap_[i]->row == m->row) {
        slot = i;
        break;
      }
    }
    while (slot != 1 && heap_[slot]->f < heap_[slot / 2]->f) {
      std::swap(heap_[slot], heap_[slot / 2]);
      slot /= 2;
    }
  }

  void PushHeap(Node* m) {
    m->state = 2;
    ++heapCount_;
    int slot = heapCount_;
    heap_[slot] = m;
    while (slot != 1 && heap_[slot]->f < heap_[slot / 2]->f) {
      std::swap(heap_[slot], heap_[slot / 2]);
      slot /= 2;
    }
  }

  void PopHeap() {
    heap_[1] = heap_[heapCount_];
    heap_[heapCount_] = nullptr;
    --heapCount_;
    int u = 1;
    for (;;) {
      int v;
      if (2 * u + 1 <= heapCount_) {
        // On equal f the child moves up, the right one before the left. This settles the order of
        // tied tiles, and so which path is found.
        v = heap_[u]->f < heap_[2 * u]->f ? u : 2 * u;
        if (!(heap_[v]->f < heap_[2 * u + 1]->f)) v = 2 * u + 1;
      } else if (2 * u == heapCount_) {
        v = heap_[u]->f < heap_[2 * u]->f ? u : 2 * u;
      } else {
        break;
      }
      if (v == u) break;
      std::swap(heap_[u], heap_[v]);
      u = v;
    }
  }

  int cols_;
  int rows_;
  std::vector<std::vector<Node>> nodes_;
  std::vector<Node*> heap_;
  int heapCount_ = 0;
  int goalCol_ = 0;
  int goalRow_ = 0;
  int bestH_ = 0;
  Node* best_ = nullptr;
};

}  // namespace astarref
