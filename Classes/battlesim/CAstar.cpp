#include "battlesim/CAstar.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "battlesim/CEntity.h"
#include "engine/core/Log.h"

namespace {

// The eight neighbours in the order they are opened, with the cost of the step:
// 12 along a tile edge, 10 for (+1,+1) and (-1,-1), 20 for the other diagonal.
// The order decides which of two equal paths wins, so it must not change.
struct Step {
  int dc;
  int dr;
  int cost;
};
constexpr Step kSteps[8] = {
    {0, -1, 12}, {1, -1, 20}, {1, 0, 12},  {1, 1, 10},
    {0, 1, 12},  {-1, 1, 20}, {-1, 0, 12}, {-1, -1, 10},
};

constexpr int kNoBestH = 999999;
// Stamp of the border tiles: reads as closed in every search.
constexpr uint32_t kBorderMark = UINT32_MAX;
// Search numbers stay below this so that 2 * search + 1 never reaches the border.
constexpr uint32_t kMaxSearch = (UINT32_MAX >> 1) - 1;

inline int saturate(int64_t cost) {
  return cost > CAstar::MAX_COST ? CAstar::MAX_COST : static_cast<int>(cost);
}

}  // namespace

CAstar::CAstar(int cols, int rows) : m_nCols(cols), m_nRows(rows), m_nStride(cols + 2) {
  assert(cols >= 1 && cols <= MAX_SIDE && rows >= 1 && rows <= MAX_SIDE);
  m_nodes.resize(static_cast<size_t>(cols) * rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      AstarNode& node = m_nodes[index(c, r)];
      node.m_nCol = c;
      node.m_nRow = r;
    }
  }
  m_hot.resize(static_cast<size_t>(cols + 2) * (rows + 2));
  for (int r = -1; r <= rows; ++r) {
    for (int c = -1; c <= cols; ++c) {
      if (!IsInMap(c, r)) m_hot[padded(c, r)].mark = kBorderMark;
    }
  }
  m_build.assign(m_hot.size(), nullptr);
  m_slot.assign(m_hot.size(), 0);
  m_expanded.reserve(m_nodes.size() + 1);
  m_changeLog.assign(kChangeLog, 0);
  // Each tile enters the heap at most once per search (the start included).
  m_pHeap.resize(m_nodes.size() + 1);
}

CAstar::~CAstar() {
  engine::log("~CAstar1");
  m_nodes.clear();
  m_hot.clear();
  m_build.clear();
  m_slot.clear();
  m_expanded.clear();
  m_singleReads.clear();
  m_changeLog.clear();
  m_pHeap.clear();
  engine::log("~CAstar3");
}

bool CAstar::IsPassable(int col, int row) const {
  return IsInMap(col, row) && !m_nodes[index(col, row)].m_bOccupy;
}

bool CAstar::SetOccupy(int col, int row, bool occupy) {
  if (!IsInMap(col, row)) return false;
  if (m_nodes[index(col, row)].m_bOccupy != occupy) NoteChange(padded(col, row));
  m_nodes[index(col, row)].m_bOccupy = occupy;
  m_hot[padded(col, row)].blocked = occupy ? 1 : 0;
  return true;
}

bool CAstar::SetBuild(int col, int row, CEntity* build) {
  if (!IsInMap(col, row)) return false;
  if (m_nodes[index(col, row)].m_pBuild != build) NoteChange(padded(col, row));
  m_nodes[index(col, row)].m_pBuild = build;
  m_build[padded(col, row)] = build;
  Hot& hot = m_hot[padded(col, row)];
  hot.occupied = build != nullptr ? 1 : 0;
  // Judged from the new occupier only: the one it replaces may be gone.
  const uint8_t wall = build != nullptr && build->getNameID() == WALL_NAME_ID ? 1 : 0;
  m_nWallTiles += wall - hot.wall;
  hot.wall = wall;
  return true;
}

CEntity* CAstar::GetBuild(int col, int row) const {
  return IsInMap(col, row) ? m_nodes[index(col, row)].m_pBuild : nullptr;
}

void CAstar::BeginSearch() {
  if (m_nSearch >= kMaxSearch) {
    // Old stamps could match again: forget them once.
    for (Hot& hot : m_hot) {
      if (hot.mark != kBorderMark) hot.mark = 0;
    }
    m_nSearch = 0;
  }
  ++m_nSearch;
  m_nOpenMark = 2 * m_nSearch;
  m_nClosedMark = 2 * m_nSearch + 1;
  m_nHeapCount = 0;
}

AstarNode* CAstar::FindPath(int startCol, int startRow, int goalCol, int goalRow, bool avoidBlocks,
                            bool weighWalls) {
  if (!IsInMap(startCol, startRow) || !IsInMap(goalCol, goalRow)) return nullptr;
  if (startCol == goalCol && startRow == goalRow) return nullptr;

  const uint64_t key =
      ((((static_cast<uint64_t>(startCol) * MAX_SIDE + startRow) * MAX_SIDE + goalCol) * MAX_SIDE +
        goalRow)
       << 2) |
      (avoidBlocks ? 2u : 0u) | (weighWalls ? 1u : 0u);
  // Without a wall piece on the map, weighing walls changes no cost.
  const bool weigh = weighWalls && m_nWallTiles > 0;
  auto known = m_remembered.find(key);
  if (known != m_remembered.end() &&
      (known->second.version == m_nVersion || StillValid(known->second))) {
    known->second.version = m_nVersion;  // good up to now: the next check is shorter
    m_bLastRemembered = true;
    return Replay(known->second.path);
  }

  AstarNode* end = Search(startCol, startRow, goalCol, goalRow, avoidBlocks, weigh);
  m_bLastRemembered = !m_bSawWall;
  if (m_bSawWall) return end;
  Remembered fresh;
  fresh.version = m_nVersion;
  RecordReads(fresh.read);
  size_t steps = 0;
  for (int tile = m_nBest; tile >= 0; tile = m_hot[tile].parent) ++steps;
  fresh.path.reserve(steps);
  for (int tile = m_nBest; tile >= 0; tile = m_hot[tile].parent) {
    fresh.path.push_back(PathStep{tile, m_hot[tile].g, HOf(tile)});
  }
  const size_t bytes = EntryBytes(fresh);
  if (known != m_remembered.end()) {
    m_nRememberedBytes -= EntryBytes(known->second);
    known->second = std::move(fresh);
  } else {
    if (m_nRememberedBytes + bytes > kMaxRememberedBytes) ForgetSearches();
    m_remembered.emplace(key, std::move(fresh));
  }
  m_nRememberedBytes += bytes;
  return end;
}

bool CAstar::StillValid(const Remembered& entry) const {
  if (m_nVersion - entry.version >= kChangeLog) return false;  // past the log
  for (uint64_t v = entry.version + 1; v <= m_nVersion; ++v) {
    if (entry.read.has(m_changeLog[v & (kChangeLog - 1)], m_nStride)) return false;
  }
  return true;
}

size_t CAstar::RememberedBytes() const {
  size_t bytes = 0;
  for (const auto& known : m_remembered) bytes += EntryBytes(known.second);
  return bytes;
}

int CAstar::HOf(int tile) const {
  const Hot& hot = m_hot[tile];
  if (hot.parent < 0) return 0;  // the start
  const int col = tile % m_nStride - 1;
  const int row = tile / m_nStride - 1;
  int h = 10 * (std::abs(col - m_nGoalCol) + std::abs(row - m_nGoalRow));
  // As the expansion weighed it: walls do not die during a search.
  if (m_bWeighing && hot.occupied) {
    CEntity* build = m_build[tile];
    if (build->getNameID() == WALL_NAME_ID && !build->isDead()) h *= 10;
  }
  return h;
}

void CAstar::RecordReads(ReadSet& out) const {
  const int stride = m_nStride;
  // Padded rows; the band reaches one row past the expanded tiles each way.
  int lo = INT32_MAX;
  int hi = -1;
  if (!m_expanded.empty()) {
    lo = m_nExpandedRowMin;  // unpadded row r is padded row r + 1
    hi = m_nExpandedRowMax + 2;
  }
  for (int tile : m_singleReads) {
    lo = std::min(lo, tile / stride);
    hi = std::max(hi, tile / stride);
  }
  if (hi < 0) {
    out = ReadSet();
    return;
  }
  out.first = lo * stride;
  out.count = (hi - lo + 1) * stride;
  out.bits.assign((2 * static_cast<size_t>(out.count) + 63) / 64, 0);
  uint64_t* bits = out.bits.data();
  const int first = out.first;
  for (int tile : m_expanded) {
    const size_t b = 2 * static_cast<size_t>(tile - first);
    bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  for (int tile : m_singleReads) {
    const size_t b = 2 * static_cast<size_t>(tile - first) + 1;
    bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
}

AstarNode* CAstar::Search(int startCol, int startRow, int goalCol, int goalRow, bool avoidBlocks,
                          bool weighWalls) {
  m_bSawWall = false;
  m_bWeighing = weighWalls;
  m_expanded.clear();
  m_nExpandedRowMin = INT32_MAX;
  m_nExpandedRowMax = -1;
  m_singleReads.clear();
  MarkRead(padded(goalCol, goalRow));  // its block flag is read below
  BeginSearch();
  m_nGoalCol = goalCol;
  m_nGoalRow = goalRow;
  const int goal = padded(goalCol, goalRow);

  // The start is closed from the outset yet sits in slot 1 with F = 0, so it is
  // popped first; being closed with no parent, it is never taken as the
  // nearest node, and expanding it again changes nothing.
  const int start = padded(startCol, startRow);
  Hot& s = m_hot[start];
  s.mark = m_nClosedMark;
  s.g = 0;
  s.parent = -1;
  m_pHeap[1] = HeapEntry{0, start};
  m_nHeapCount = 1;
  Expand(start, avoidBlocks, weighWalls);

  // A goal that can never be opened leaves the nearest node as the result. Once
  // a node with the least H any tile can have is closed, nothing can replace it
  // (the nearest node changes only on a strictly smaller H) and closed nodes
  // never change parents, so the search may stop there with the same result.
  const int floorH =
      avoidBlocks && m_hot[goal].blocked ? LeastReachableH(startCol, startRow, weighWalls) : -1;

  m_nBestH = kNoBestH;
  m_nBest = start;
  while (m_nHeapCount > 0) {
    const HeapEntry top = m_pHeap[1];
    const int n = top.tile;
    Hot& hot = m_hot[n];
    hot.mark = m_nClosedMark;
    // The heap keeps F = G + H of the node's last update, so H is F - G.
    const int h = top.f - hot.g;
    // Strictly less: the first node found with a given least H keeps the place.
    if (h < m_nBestH && n != m_nBest && hot.parent >= 0) {
      m_nBest = n;
      m_nBestH = h;
      if (m_nBestH == floorH) break;
    }
    if (n == goal) break;
    PopHeap();
    Expand(n, avoidBlocks, weighWalls);
  }
  return WriteBack(m_nBest);
}

// The least H that a node other than the start and the (blocked) goal can get
// in this search: ten per tile of Manhattan distance, a hundred for a live wall
// piece when walls weigh. Scans rings around the goal; -1 when no tile qualifies.
int CAstar::LeastReachableH(int startCol, int startRow, bool weighWalls) const {
  int wallDistance = 0;  // nearest live wall piece seen, 0 when none
  const int maxDistance = m_nCols + m_nRows;
  for (int d = 1; d <= maxDistance; ++d) {
    if (wallDistance > 0 && 100 * wallDistance <= 10 * d) break;
    for (int dc = -d; dc <= d; ++dc) {
      const int rest = d - std::abs(dc);
      for (int sign = -1; sign <= 1; sign += 2) {
        const int col = m_nGoalCol + dc;
        const int row = m_nGoalRow + sign * rest;
        if (rest == 0 && sign > 0) continue;  // the same tile twice
        if (!IsInMap(col, row) || (col == startCol && row == startRow)) continue;
        MarkRead(padded(col, row));
        const Hot& hot = m_hot[padded(col, row)];
        if (hot.blocked) continue;
        CEntity* build = m_build[padded(col, row)];
        const bool wall = weighWalls && build != nullptr && build->getNameID() == WALL_NAME_ID;
        if (wall) m_bSawWall = true;
        if (wall && !build->isDead()) {
          if (wallDistance == 0) wallDistance = d;
          continue;
        }
        return 10 * d;  // a wall piece met so far weighs 100 * d or more
      }
    }
  }
  return wallDistance > 0 ? 100 * wallDistance : -1;
}

void CAstar::Expand(int tile, bool avoidBlocks, bool weighWalls) {
  // One body per flag pair, so the per-step tests of the flags fold away.
  if (avoidBlocks) {
    if (weighWalls) {
      ExpandWith<true, true>(tile);
    } else {
      ExpandWith<true, false>(tile);
    }
  } else if (weighWalls) {
    ExpandWith<false, true>(tile);
  } else {
    ExpandWith<false, false>(tile);
  }
}

template <bool kAvoidBlocks, bool kWeighWalls>
void CAstar::ExpandWith(int tile) {
  // The members read for every neighbour, held in locals: the stores into the
  // tiles' int fields below would otherwise make the compiler read them anew.
  const int stride = m_nStride;
  const uint32_t closedMark = m_nClosedMark;
  const uint32_t openMark = m_nOpenMark;
  Hot* const hots = m_hot.data();
  const int col = tile % stride - 1;
  const int row = tile / stride - 1;
  const int toGoalCol = col - m_nGoalCol;
  const int toGoalRow = row - m_nGoalRow;
  const int parentG = hots[tile].g;
  // Its eight neighbours are read below; they are recorded once the search ends.
  m_expanded.push_back(tile);
  m_nExpandedRowMin = std::min(m_nExpandedRowMin, row);
  m_nExpandedRowMax = std::max(m_nExpandedRowMax, row);
  // Unrolled, the steps' offsets and costs become constants.
#pragma GCC unroll 8
  for (const Step& step : kSteps) {
    const int m = tile + step.dr * stride + step.dc;
    Hot& hot = hots[m];
    // Closed in this search, or the border.
    if (hot.mark >= closedMark) continue;
    if (kAvoidBlocks && hot.blocked) continue;

    // Only the wall factor can bring a cost near MAX_COST: a path closes each
    // tile once, so without it G stays below MAX_SIDE^2 * 20 < MAX_COST.
    int g = kWeighWalls ? saturate(static_cast<int64_t>(parentG) + step.cost) : parentG + step.cost;
    int wallFactor = 1;
    // The whole accumulated G is multiplied, so the extra cost of a wall carries
    // on to every node reached through it.
    if (kWeighWalls && hot.occupied) {
      CEntity* build = m_build[m];
      const bool wall = build->getNameID() == WALL_NAME_ID;
      if (wall) m_bSawWall = true;
      if (wall && !build->isDead()) {
        g = saturate(static_cast<int64_t>(g) * 10);
        wallFactor = 10;
      }
    }
    // H only where a node is opened or improved: most neighbours are closed,
    // blocked or not improved and never need it.
    auto h = [&] {
      return 10 * (std::abs(toGoalCol + step.dc) + std::abs(toGoalRow + step.dr)) * wallFactor;
    };

    if (hot.mark != openMark) {
      hot.mark = openMark;
      hot.g = g;
      hot.parent = tile;
      PushHeap(m, g + h());
      continue;
    }
    if (g >= hot.g) continue;  // a tie keeps the older parent
    hot.parent = tile;
    hot.g = g;
    SiftUp(m_slot[m], HeapEntry{g + h(), m});
  }
}

void CAstar::PushHeap(int tile, int f) {
  ++m_nHeapCount;
  SiftUp(m_nHeapCount, HeapEntry{f, tile});
}

// Moves the entry up from `slot` only while strictly less than the parent
// slot: a node whose F equals its parent's stays below it.
void CAstar::SiftUp(int slot, HeapEntry entry) {
  while (slot != 1) {
    const HeapEntry& above = m_pHeap[slot / 2];
    if (!(entry.f < above.f)) break;
    m_pHeap[slot] = above;
    m_slot[above.tile] = slot;
    slot /= 2;
  }
  m_pHeap[slot] = entry;
  m_slot[entry.tile] = slot;
}

// Sinks the last entry from slot 1. On equal F the sinking node gives way, and
// between equal children the right one is taken. The choice of slot is written
// with selects rather than branches: the comparisons are close to coin flips.
void CAstar::PopHeap() {
  const HeapEntry sinking = m_pHeap[m_nHeapCount];
  --m_nHeapCount;
  if (m_nHeapCount == 0) return;
  const int count = m_nHeapCount;
  const int32_t sf = sinking.f;
  HeapEntry* heap = m_pHeap.data();
  int u = 1;
  for (;;) {
    const int left = 2 * u;
    if (left > count) break;
    int v;
    if (left < count) {
      const int32_t fl = heap[left].f;
      const int32_t fr = heap[left + 1].f;
      const int keep = sf < fl;  // 1: the sinking entry stays above the left child
      const int32_t fv = keep ? sf : fl;
      const int right = !(fv < fr);  // 1: the right child is taken
      v = left - keep * u;
      v += right * (left + 1 - v);
    } else {
      v = (sf < heap[left].f) ? u : left;
    }
    if (v == u) break;
    heap[u] = heap[v];
    m_slot[heap[u].tile] = u;
    u = v;
  }
  heap[u] = sinking;
  m_slot[sinking.tile] = u;
}

// Writes a remembered path back as WriteBack wrote it.
AstarNode* CAstar::Replay(const std::vector<PathStep>& path) {
  AstarNode* child = nullptr;
  AstarNode* result = nullptr;
  for (const PathStep& step : path) {
    AstarNode* node = &m_nodes[index(step.tile % m_nStride - 1, step.tile / m_nStride - 1)];
    node->m_nG = step.g;
    node->m_nH = step.h;
    node->computeF();
    node->m_nState = AstarNode::STATE_CLOSED;
    node->m_pParent = nullptr;
    if (child != nullptr) child->m_pParent = node;
    if (result == nullptr) result = node;
    child = node;
  }
  return result;
}

AstarNode* CAstar::WriteBack(int end) {
  AstarNode* child = nullptr;
  AstarNode* result = nullptr;
  for (int tile = end; tile >= 0; tile = m_hot[tile].parent) {
    const Hot& hot = m_hot[tile];
    AstarNode* node = &m_nodes[index(tile % m_nStride - 1, tile / m_nStride - 1)];
    node->m_nG = hot.g;
    node->m_nH = HOf(tile);
    node->computeF();
    node->m_nState = AstarNode::STATE_CLOSED;
    node->m_pParent = nullptr;
    if (child != nullptr) child->m_pParent = node;
    if (result == nullptr) result = node;
    child = node;
  }
  return result;
}
