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
// Stamp of the border tiles: blocked, and closed in every search.
constexpr uint32_t kBorderMark = UINT32_MAX;

inline int saturate(int64_t cost) {
  return cost > CAstar::MAX_COST ? CAstar::MAX_COST : static_cast<int>(cost);
}

}  // namespace

CAstar::CAstar(int cols, int rows)
    : m_nCols(cols), m_nRows(rows), m_nStride(cols + 2), m_rowOf(static_cast<uint32_t>(cols + 2)) {
  assert(cols >= 1 && cols <= MAX_SIDE && rows >= 1 && rows <= MAX_SIDE);
  static_assert(MAX_SIDE + 2 <= RowDivider::kMaxDivisor &&
                    (MAX_SIDE + 2) * (MAX_SIDE + 2) <= RowDivider::kMaxNumerator,
                "every padded index of the largest grid divides exactly");
  // Search stamps stay clear of the blocked bit and of the border's stamp.
  static_assert(2 * uint64_t{kMaxSearch} + 1 < kStampBits, "stamps below the border's");
  for (int i = 0; i < 8; ++i) m_stepOffset[i] = kSteps[i].dr * m_nStride + kSteps[i].dc;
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
  // Each tile is expanded at most once per search.
  m_expandedBits.assign((m_hot.size() + 63) / 64, 0);
  m_changeLog.assign(kChangeLog, Change{});
  m_checkSeen.assign(m_hot.size(), 0);
  // Each tile enters the heap at most once per search (the start included);
  // one slot more for the end marker after the last.
  m_pHeap.assign(m_nodes.size() + 2, kHeapEnd);
  m_pHeap[0] = HeapEntry{INT32_MIN, 0};
}

CAstar::~CAstar() {
  engine::log("~CAstar1");
  m_nodes.clear();
  m_hot.clear();
  m_build.clear();
  m_expandedBits.clear();
  m_singleReads.clear();
  m_changeLog.clear();
  m_checkSeen.clear();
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
  // Only the blocked bit changes: the stamp of the last search stays.
  Hot& hot = m_hot[padded(col, row)];
  hot.mark = occupy ? (hot.mark | kBlockedBit) : (hot.mark & kStampBits);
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
    // Old stamps could match again: forget them once, keeping the blocked bit.
    for (Hot& hot : m_hot) {
      if (hot.mark != kBorderMark) hot.mark &= kBlockedBit;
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
  for (int tile = m_nBest; tile >= 0; tile = parentOf(tile)) ++steps;
  fresh.path.reserve(steps);
  for (int tile = m_nBest; tile >= 0; tile = parentOf(tile)) {
    fresh.path.push_back(PathStep{tile, gOf(m_hot[tile]), HOf(tile)});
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
  // A search's result follows from what it read: the block flags of the tiles
  // it read and whether their occupiers are wall pieces (a search that met a
  // wall piece is not remembered, so no other trait of an occupier counts).
  // A tile changed since the entry's version thus matters only when it now
  // reads otherwise than it did then, and it read then what its first change
  // since found before it: a unit that left a tile and came back, or a tile
  // freed by one unit and taken by the next, leaves the search as it was.
  if (++m_nCheck == 0) {
    std::fill(m_checkSeen.begin(), m_checkSeen.end(), 0);
    m_nCheck = 1;
  }
  for (uint64_t v = entry.version + 1; v <= m_nVersion; ++v) {
    const Change& change = m_changeLog[v & (kChangeLog - 1)];
    if (m_checkSeen[change.tile] == m_nCheck) continue;  // a later change of a tile met
    m_checkSeen[change.tile] = m_nCheck;
    if (!entry.read.has(change.tile, m_nStride)) continue;
    const Hot& now = m_hot[change.tile];
    if ((isBlocked(now) ? 1 : 0) != change.blockedBefore || now.wall != change.wallBefore) {
      return false;
    }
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
  if (hot.parentStep == kNoParent) return 0;  // the start
  const int row = paddedRow(tile) - 1;
  const int col = tile - (row + 1) * m_nStride - 1;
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
  if (m_nExpandedCount > 0) {
    lo = m_nExpandedRowMin;  // unpadded row r is padded row r + 1
    hi = m_nExpandedRowMax + 2;
  }
  for (int tile : m_singleReads) {
    lo = std::min(lo, paddedRow(tile));
    hi = std::max(hi, paddedRow(tile));
  }
  if (hi < 0) {
    out = ReadSet();
    return;
  }
  // Whole words of the grid's bits, so that the expanded ones are copied as
  // they are: the band's rows hold every expanded tile, and the bits of the
  // padded grid outside them are clear.
  const int firstWord = lo * stride / 64;
  const int endWord = ((hi + 1) * stride + 63) / 64;
  const int words = endWord - firstWord;
  out.first = firstWord * 64;
  out.count = words * 64;
  out.bits.assign(2 * static_cast<size_t>(words), 0);
  uint64_t* bits = out.bits.data();
  std::copy(m_expandedBits.begin() + firstWord, m_expandedBits.begin() + endWord, bits);
  for (int tile : m_singleReads) {
    const size_t b = static_cast<size_t>(out.count) + static_cast<size_t>(tile - out.first);
    bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
}

void CAstar::ClearExpandedBits() {
  if (m_nExpandedCount == 0) return;
  // Padded rows of the expanded tiles.
  const int firstWord = (m_nExpandedRowMin + 1) * m_nStride / 64;
  const int endWord = ((m_nExpandedRowMax + 2) * m_nStride + 63) / 64;
  std::fill(m_expandedBits.begin() + firstWord, m_expandedBits.begin() + endWord, 0);
  m_nExpandedCount = 0;
}

AstarNode* CAstar::Search(int startCol, int startRow, int goalCol, int goalRow, bool avoidBlocks,
                          bool weighWalls) {
  ++m_nSearchesRun;
  m_bSawWall = false;
  m_bWeighing = weighWalls;
  ClearExpandedBits();
  m_nExpandedRowMin = INT32_MAX;
  m_nExpandedRowMax = -1;
  m_singleReads.clear();
  MarkRead(padded(goalCol, goalRow));  // its block flag is read below
  BeginSearch();
  m_nGoalCol = goalCol;
  m_nGoalRow = goalRow;
  const int goal = padded(goalCol, goalRow);
  const int start = padded(startCol, startRow);

  // A goal that can never be opened leaves the nearest node as the result. Once
  // a node with the least H any tile can have is closed, nothing can replace it
  // (the nearest node changes only on a strictly smaller H) and closed nodes
  // never change parents, so the search may stop there with the same result.
  const int floorH = avoidBlocks && isBlocked(m_hot[goal])
                         ? LeastReachableH(startCol, startRow, weighWalls)
                         : -1;

  // One loop per flag pair, so the per-step tests of the flags fold away.
  if (avoidBlocks) {
    if (weighWalls) {
      SearchWith<true, true>(start, goal, floorH);
    } else {
      SearchWith<true, false>(start, goal, floorH);
    }
  } else if (weighWalls) {
    SearchWith<false, true>(start, goal, floorH);
  } else {
    SearchWith<false, false>(start, goal, floorH);
  }
  return WriteBack(m_nBest);
}

template <bool kAvoidBlocks, bool kWeighWalls>
void CAstar::SearchWith(int start, int goal, int floorH) {
  // The search's state lives in locals for the whole loop: the stores into the
  // tiles' and the heap's int fields would otherwise make the compiler read
  // members such as the heap count anew after each of them.
  HeapEntry* const heap = m_pHeap.data();
  Hot* const hots = m_hot.data();
  uint64_t* const expandedBits = m_expandedBits.data();
  int expandedCount = 0;
  int expandedLeast = INT32_MAX;  // least and greatest padded index expanded
  int expandedGreatest = -1;
  int count = 0;
  const uint32_t closedMark = m_nClosedMark;
  const uint32_t openMark = m_nOpenMark;
  const int stride = m_nStride;
  // Exact for every padded index (see RowDivider), so each tile's column and
  // row, and so each H, are what a division gives.
  const RowDivider rowOf = m_rowOf;
  const int goalCol = m_nGoalCol;
  const int goalRow = m_nGoalRow;
  int offsets[8];
  for (int i = 0; i < 8; ++i) offsets[i] = m_stepOffset[i];
  bool sawWall = false;

  // Moves the entry up from `slot` only while strictly less than the parent
  // slot: a node whose F equals its parent's stays below it.
  // Slots are positive: unsigned and pointer-sized, the halving is a shift.
  // Above slot 1 lies slot 0, whose F no entry is less than (F is never
  // negative): the climb stops there.
  auto siftUp = [&](size_t slot, HeapEntry entry) {
    for (;;) {
      const HeapEntry above = heap[slot >> 1];
      if (!(entry.f < above.f)) break;
      heap[slot] = above;
      hots[above.tile].slot = static_cast<int32_t>(slot);
      slot >>= 1;
    }
    heap[slot] = entry;
    hots[entry.tile].slot = static_cast<int32_t>(slot);
  };

  // Removes slot 1; the last entry sinks in its place, as a sift from the top
  // would move it: at each slot the lesser child is taken, the right one
  // between equals, and the sinking entry passes it when the child's F is at
  // most its own. Along that chain of children F never decreases, so the
  // entries it passes are exactly the leading ones whose F is at most the
  // sinking entry's. Here the chain is followed to its end first, each child
  // moving up one slot, and the entry then climbs back while the one above it
  // is strictly greater (siftUp): those are exactly the trailing entries it
  // would not have passed, so every entry lands where the sift from the top
  // puts it. The end marker after the last slot has the greatest F, so a slot
  // with only a left child takes the left one without a test of the count.
  auto pop = [&] {
    const HeapEntry sinking = heap[count];
    heap[count] = kHeapEnd;
    --count;
    if (count == 0) return;
    const size_t last = static_cast<size_t>(count);
    size_t u = 1;
    for (size_t left = 2; left <= last; left = 2 * u) {
      // The right child unless the left one is strictly less: F is never
      // negative, so the unsigned compare orders as the signed one.
      const size_t v = left + 1 -
                       (static_cast<uint32_t>(heap[left].f) < static_cast<uint32_t>(heap[left + 1].f)
                            ? 1
                            : 0);
      heap[u] = heap[v];
      hots[heap[u].tile].slot = static_cast<int32_t>(u);
      u = v;
    }
    siftUp(u, sinking);
  };

  // Tile m reached by step i with a new or lower G: the step becomes its
  // predecessor, and it enters the heap (new) or climbs in it (open).
  auto reach = [&](Hot& hot, int i, int m, int g, int f, bool open) {
    hot.parentStep = static_cast<uint8_t>(i);
    setG(hot, g);
    if (!open) {
      hot.mark = kAvoidBlocks ? openMark : openMark | (hot.mark & kBlockedBit);
      ++count;
      siftUp(static_cast<size_t>(count), HeapEntry{f, m});
      heap[count + 1] = kHeapEnd;
    } else {
      siftUp(static_cast<size_t>(hot.slot), HeapEntry{f, m});
    }
  };

  // Inlined into the loop, as it is the body of every round.
  auto expand = [&](int tile) __attribute__((always_inline)) {
    const int paddedRow = static_cast<int>(rowOf.quotient(static_cast<uint32_t>(tile)));
    const int toGoalCol = tile - paddedRow * stride - 1 - goalCol;
    const int toGoalRow = paddedRow - 1 - goalRow;
    const int parentG = gOf(hots[tile]);
    // Its eight neighbours are read below; they are recorded once the search ends.
    expandedBits[static_cast<uint32_t>(tile) >> 6] |= uint64_t{1} << (tile & 63);
    ++expandedCount;
    expandedLeast = std::min(expandedLeast, tile);
    expandedGreatest = std::max(expandedGreatest, tile);
    if (!kWeighWalls) {
      // Which neighbours change: not closed (nor blocked, nor the border), and
      // new or improved (a tie keeps the older parent). Each test on its own is
      // close to a coin flip, so all eight are judged first without a branch;
      // then only the neighbours that change are visited, in the same order.
      // Judging up front reads the same values: a neighbour's record changes
      // only when that neighbour itself is updated. Without the wall factor no
      // cost can reach MAX_COST: a path closes each tile once, so G stays below
      // MAX_SIDE^2 * 20.
      // As one compare per neighbour of its key (the mark above ~G) with the
      // step's threshold, open's stamp above ~g: below it exactly when the
      // stamp is below open (new), or is open and ~G < ~g, that is g < G.
      // Closed stamps, the border, and when blocks are avoided the blocked
      // bit (above every stamp) all lie above open: the same tiles the tests
      // one by one reject. Crossing blocks, the bit is masked off (the border
      // still reads as closed). ~g is 2^32 - 1 - g, so the threshold of a
      // step is the one of G = parentG less the step's cost.
      const uint64_t keyMask = kAvoidBlocks ? ~uint64_t{0} : ~(uint64_t{kBlockedBit} << 32);
      const uint64_t threshold =
          (uint64_t{openMark} << 32) | static_cast<uint32_t>(~static_cast<uint32_t>(parentG));
      unsigned changes = 0;
      // The rows above, of and below the tile: unrolled, each neighbour's
      // record lies at a fixed distance from one of these three. Bit i is
      // step i: the last step is judged first and shifted up by the others.
      const Hot* const rowOfStep[3] = {hots + tile - stride, hots + tile, hots + tile + stride};
#pragma GCC unroll 8
      for (int i = 7; i >= 0; --i) {
        const Hot& hot = rowOfStep[kSteps[i].dr + 1][kSteps[i].dc];
        const uint64_t below = threshold - static_cast<uint64_t>(kSteps[i].cost);
        changes = changes * 2 + ((key(hot) & keyMask) < below ? 1u : 0u);
      }
      while (changes != 0) {
        const int i = __builtin_ctz(changes);
        changes &= changes - 1;
        const Step& step = kSteps[i];
        const int m = tile + offsets[i];
        Hot& hot = hots[m];
        const int g = parentG + step.cost;
        const int f = g + 10 * (std::abs(toGoalCol + step.dc) + std::abs(toGoalRow + step.dr));
        reach(hot, i, m, g, f, (hot.mark & kStampBits) == openMark);
      }
      return;
    }
    // Unrolled, the steps' costs become constants.
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      const Step& step = kSteps[i];
      const int m = tile + offsets[i];
      Hot& hot = hots[m];
      // One test for closed in this search, the border and, when blocks are
      // avoided, blocked: the blocked bit lies above every stamp, closed stamps
      // are the greatest of this search, and the border is all ones. Crossing
      // blocks, the bit is masked off (the border still reads as closed).
      const uint32_t mark = kAvoidBlocks ? hot.mark : (hot.mark & kStampBits);
      if (mark >= closedMark) continue;
      // Only the wall factor can bring a cost near MAX_COST.
      int g = saturate(static_cast<int64_t>(parentG) + step.cost);
      int wallFactor = 1;
      // The whole accumulated G is multiplied, so the extra cost of a wall
      // carries on to every node reached through it.
      if (hot.occupied) {
        CEntity* build = m_build[m];
        const bool wall = build->getNameID() == WALL_NAME_ID;
        if (wall) sawWall = true;
        if (wall && !build->isDead()) {
          g = saturate(static_cast<int64_t>(g) * 10);
          wallFactor = 10;
        }
      }
      if (mark == openMark && g >= gOf(hot)) continue;  // a tie keeps the older parent
      const int f =
          g + 10 * (std::abs(toGoalCol + step.dc) + std::abs(toGoalRow + step.dr)) * wallFactor;
      reach(hot, i, m, g, f, mark == openMark);
    }
  };

  // The start is closed from the outset yet sits in slot 1 with F = 0, so that
  // its eight neighbours enter the heap below it exactly as they would with
  // it there. Popping it at once is what the first round of the loop would
  // do: closed and without a parent it is never taken as the nearest node, it
  // is not the goal, and its second expansion changes nothing (each neighbour
  // is closed, blocked, or open with the same G, and a tie keeps the older
  // parent). So the loop starts from the heap that round leaves.
  Hot& s = hots[start];
  s.mark = closedMark | (s.mark & kBlockedBit);
  setG(s, 0);
  s.parentStep = kNoParent;
  heap[1] = HeapEntry{0, start};
  heap[2] = kHeapEnd;
  count = 1;
  expand(start);
  pop();

  int bestH = kNoBestH;
  int best = start;
  while (count > 0) {
    const HeapEntry top = heap[1];
    const int n = top.tile;
    Hot& hot = hots[n];
    // Blocked tiles are in the heap only when blocks are crossed.
    hot.mark = kAvoidBlocks ? closedMark : closedMark | (hot.mark & kBlockedBit);
    // The heap keeps F = G + H of the node's last update, so H is F - G.
    const int h = top.f - gOf(hot);
    // Strictly less: the first node found with a given least H keeps the place.
    // Every popped node but the start has a parent, and the start is popped
    // before the loop.
    if (h < bestH) {
      best = n;
      bestH = h;
      if (bestH == floorH) break;
    }
    if (n == goal) break;
    pop();
    expand(n);
  }

  m_nHeapCount = count;
  m_nBest = best;
  m_nBestH = bestH;
  m_nExpandedCount = expandedCount;
  if (expandedCount > 0) {
    // Rows grow with the padded index.
    m_nExpandedRowMin = paddedRow(expandedLeast) - 1;
    m_nExpandedRowMax = paddedRow(expandedGreatest) - 1;
  }
  if (sawWall) m_bSawWall = true;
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
        if (isBlocked(hot)) continue;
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

// Writes a remembered path back as WriteBack wrote it.
AstarNode* CAstar::Replay(const std::vector<PathStep>& path) {
  AstarNode* child = nullptr;
  AstarNode* result = nullptr;
  for (const PathStep& step : path) {
    AstarNode* node = &m_nodes[unpadded(step.tile)];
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
  for (int tile = end; tile >= 0; tile = parentOf(tile)) {
    const Hot& hot = m_hot[tile];
    AstarNode* node = &m_nodes[unpadded(tile)];
    node->m_nG = gOf(hot);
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
