#pragma once
// The tile map's path finder, and the store of every tile's block flag and
// occupying entity.
//
// One node per tile, allocated once. A search walks the eight neighbours of a
// tile with isometric step costs (12 along a tile edge, 10 for a (+1,+1) or
// (-1,-1) step, 20 for the other diagonal), estimates the rest as ten times the
// Manhattan distance, and keeps the open nodes in a binary min-heap on F.
// Units replay and compare paths, so the exact heap discipline and tie-breaks
// below are part of the contract: the same map and query always give the same
// path, tile for tile.
//
// When the goal cannot be reached the search returns the closed node nearest
// to the goal by H (the first one found among equals), or the start node when
// nothing else was closed. The caller judges whether that end is good enough.
//
// No memory is allocated during a search. The search runs on compact arrays of
// its own beside the nodes: a grid padded with a one-tile border that is never
// entered (no bounds checks per step), a per-tile stamp of the search number
// instead of a reset of every tile per search, each open tile's heap slot kept
// so that a decrease of its key needs no scan, and F kept in the heap entries.
// None of this changes which node is popped when: every speed-up below says
// why it keeps the order of pops (and so every path) as it was.
// A search for a goal that can never be opened stops as soon as its result can
// no longer change instead of closing every reachable tile.
// The nodes on the returned path get their search data written back.
//
// Units stuck behind others ask the same question tick after tick, so results
// are remembered: every change of a block flag or an occupier moves the grid's
// version on (the last changes are logged by version), and a query asked
// again replays the stored path (same end node, same search data written back)
// instead of searching, as long as none of the tiles that search read has
// changed since: a search reads only the eight neighbours of the tiles it
// closes, the goal, and for a blocked goal the rings it scans around it, so a
// change anywhere else cannot alter its answer. A search that met a wall piece
// is not remembered, since a wall can die without the grid changing. The tiles
// a search read are recorded once it ends, as bits over the band of whole rows
// that holds them, so a short search on a large map stays small. The store is
// bounded by its bytes and is emptied when full.
//
// While no wall piece occupies any tile, weighing walls changes nothing, so
// such a search runs the plain body (no occupier reads, no 64-bit saturating
// cost arithmetic: without the wall factor no cost can reach MAX_COST).
//
// Main thread only; searches on one grid never overlap.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "battlesim/AstarNode.h"
#include "battlesim/RowDivider.h"

class CEntity;

class CAstar {
 public:
  // Name id of a wall piece: a live one makes the step onto it ten times dearer.
  static constexpr int WALL_NAME_ID = 30000;
  // Costs saturate here, so a path over many wall pieces cannot overflow.
  static constexpr int MAX_COST = 1 << 30;
  // Largest side accepted for a grid (tiles); callers check outside input.
  static constexpr int MAX_SIDE = 4096;

  // cols, rows: the map's size in tiles, each 1..MAX_SIDE.
  CAstar(int cols, int rows);
  ~CAstar();
  CAstar(const CAstar&) = delete;
  CAstar& operator=(const CAstar&) = delete;

  int GetCols() const { return m_nCols; }
  int GetRows() const { return m_nRows; }

  bool IsInMap(int col, int row) const {
    return col >= 0 && col < m_nCols && row >= 0 && row < m_nRows;
  }
  // On the grid and not blocked.
  bool IsPassable(int col, int row) const;
  // Sets the block flag; false (and nothing done) off the grid.
  bool SetOccupy(int col, int row, bool occupy);
  // Sets the occupying entity (not owned); false (and nothing done) off the grid.
  bool SetBuild(int col, int row, CEntity* build);
  // The occupying entity, or null (also off the grid).
  CEntity* GetBuild(int col, int row) const;

  // Searches from the start tile to the goal tile. avoidBlocks: blocked tiles
  // are never entered; weighWalls: live wall pieces weigh ten times.
  // Returns null (and leaves the last search as it was) when a tile is off
  // the grid or start equals goal; otherwise the end node (the goal, or the
  // nearest node). The path is the m_pParent chain from the end node back to
  // the start node, whose parent is null. The nodes stay valid until the next
  // search on this grid.
  AstarNode* FindPath(int startCol, int startRow, int goalCol, int goalRow, bool avoidBlocks,
                      bool weighWalls);

  // Moves on with every change of a block flag or an occupier.
  uint64_t GetVersion() const { return m_nVersion; }
  // The last FindPath that returned a node gave a result the store keeps
  // (replayed from it, or searched and put in it): the same query gives the
  // same path for as long as the version stays.
  bool LastResultRemembered() const { return m_bLastRemembered; }
  // Searches run so far (replays not counted).
  uint64_t SearchesRun() const { return m_nSearchesRun; }

  // Forgets every remembered search: the next query of each kind searches.
  void ForgetSearches() {
    m_remembered.clear();
    m_nRememberedBytes = 0;
  }
  // Bytes the remembered searches hold, counted from the entries themselves.
  size_t RememberedBytes() const;
  // The store is emptied before it would hold more than this.
  static constexpr size_t kMaxRememberedBytes = size_t{16} << 20;

  // Starts the search count at `search` (below the wrap-around), as if that
  // many searches had run: tests of the stamp's wrap-around use it.
  void StartSearchCountAt(uint32_t search) { m_nSearch = search; }
  // Searches counted before the stamps of every tile are cleared once. The
  // greatest stamp, 2 * kMaxSearch + 1, stays below kStampBits, so no tile's
  // mark, blocked bit and all, can read as the border's.
  static constexpr uint32_t kMaxSearch = (uint32_t{1} << 30) - 2;

  // Node of a tile (on the grid only).
  const AstarNode& GetNode(int col, int row) const { return m_nodes[index(col, row)]; }

 private:
  // Search data of one tile of the padded grid, 16 bytes, so that a tile's
  // record is one line of the cache and the heap slot needs no array of its
  // own. It holds what a search needs in a smaller form (the predecessor as
  // the step that reached the tile, the block flag in the stamp's top bit),
  // the same values, so the order of pops stays.
  // H is not kept: it follows from the tile (see HOf), and for an open node
  // it is its heap entry's F less its G.
  // G is kept complemented beside the mark, so that the mark and G read as
  // one 64-bit key (see key()): the key is below the threshold of an
  // expansion's step exactly when the tile is new, or open with a greater G.
  struct Hot {
    uint32_t notG = ~uint32_t{0};  // ~G (G is 0 .. MAX_COST)
    // Low 31 bits, the stamp: 2 * search open, 2 * search + 1 closed, less
    // new. Top bit: the tile is blocked. The border is all ones.
    uint32_t mark = 0;
    int32_t slot = 0;  // heap slot while open
    // The step (index into the neighbour order) that reached the tile from its
    // predecessor; kNoParent for the start.
    uint8_t parentStep = kNoParent;
    uint8_t occupied = 0;  // has an occupier (m_build not null)
    uint8_t wall = 0;      // the occupier is a wall piece (judged when it was set)
  };
  static int gOf(const Hot& hot) { return static_cast<int>(~hot.notG); }
  static void setG(Hot& hot, int g) { hot.notG = ~static_cast<uint32_t>(g); }
  // The mark above ~G: ordered by the mark first, then by G descending.
  static uint64_t key(const Hot& hot) { return (uint64_t{hot.mark} << 32) | hot.notG; }
  static constexpr uint8_t kNoParent = 8;
  static constexpr uint32_t kBlockedBit = uint32_t{1} << 31;
  static constexpr uint32_t kStampBits = kBlockedBit - 1;
  // A remembered search: the grid version it ran on and its path from the end
  // node back to the start (padded index, G, H of each node).
  struct PathStep {
    int32_t tile;
    int32_t g;
    int32_t h;
  };
  // Tiles read by a search, over the band of whole rows of the padded grid
  // that holds them, widened to whole 64-tile words: the tiles it expanded
  // (each read itself and its eight neighbours) and the tiles it read on their
  // own. A tile was read when it was read on its own or is, or lies next to,
  // an expanded tile.
  struct ReadSet {
    int32_t first = 0;  // padded index of the band's first tile, a multiple of 64
    int32_t count = 0;  // tiles in the band, a multiple of 64
    // One bit per tile of the band: the words of the expanded tiles, then
    // those of the tiles read on their own.
    std::vector<uint64_t> bits;
    bool bit(int at, int which) const {
      const size_t b = static_cast<size_t>(which) * static_cast<size_t>(count) + static_cast<size_t>(at);
      return (bits[b >> 6] >> (b & 63)) & 1;
    }
    // tile: an on-map tile, so its neighbours lie on the padded grid.
    bool has(int tile, int stride) const {
      const int at = tile - first;
      if (at < 0 || at >= count) return false;
      if (bit(at, 1)) return true;
      for (int dr = -stride; dr <= stride; dr += stride) {
        for (int dc = -1; dc <= 1; ++dc) {
          const int n = at + dr + dc;
          if (n >= 0 && n < count && bit(n, 0)) return true;
        }
      }
      return false;
    }
  };
  struct Remembered {
    uint64_t version = 0;  // the grid's version it is known good for
    std::vector<PathStep> path;
    ReadSet read;
  };
  // Changes logged (the tile of each version); older ones are not looked up.
  static constexpr uint64_t kChangeLog = 2048;
  // A logged change: its tile and what a search read there before it.
  struct Change {
    int32_t tile = 0;
    uint8_t blockedBefore = 0;
    uint8_t wallBefore = 0;
  };
  // Bytes counted for an entry besides its two arrays (node, key, bookkeeping).
  static constexpr size_t kEntryOverhead = sizeof(Remembered) + 32;
  static size_t EntryBytes(const Remembered& entry) {
    return kEntryOverhead + entry.path.capacity() * sizeof(PathStep) +
           entry.read.bits.capacity() * sizeof(uint64_t);
  }

  struct HeapEntry {
    int32_t f;
    int32_t tile;  // padded index
  };
  // Sits in the slot after the last one: no F is greater.
  static constexpr HeapEntry kHeapEnd{INT32_MAX, 0};

  int index(int col, int row) const { return row * m_nCols + col; }
  int padded(int col, int row) const { return (row + 1) * m_nStride + col + 1; }
  int paddedRow(int tile) const { return static_cast<int>(m_rowOf.quotient(tile)); }
  // Index into m_nodes of a padded index on the map.
  int unpadded(int tile) const {
    const int row = paddedRow(tile);
    return (row - 1) * m_nCols + (tile - row * m_nStride - 1);
  }
  // Padded index of a tile's predecessor, or -1 for the start.
  int parentOf(int tile) const {
    const uint8_t step = m_hot[tile].parentStep;
    return step == kNoParent ? -1 : tile - m_stepOffset[step];
  }
  static bool isBlocked(const Hot& hot) { return (hot.mark & kBlockedBit) != 0; }
  void BeginSearch();
  // The search itself; FindPath checks the query and remembers results.
  AstarNode* Search(int startCol, int startRow, int goalCol, int goalRow, bool avoidBlocks,
                    bool weighWalls);
  template <bool kAvoidBlocks, bool kWeighWalls>
  void SearchWith(int start, int goal, int floorH);
  int LeastReachableH(int startCol, int startRow, bool weighWalls) const;
  AstarNode* WriteBack(int end);
  AstarNode* Replay(const std::vector<PathStep>& path);
  // No tile the remembered search read has changed since its version.
  bool StillValid(const Remembered& entry) const;
  // A tile read on its own (the goal, the rings around a blocked goal).
  void MarkRead(int tile) const { m_singleReads.push_back(tile); }
  // H of a tile reached by the last search, as its expansion computed it.
  int HOf(int tile) const;
  // The tiles the last search read, from its expanded tiles (each with its
  // eight neighbours) and its single reads.
  void RecordReads(ReadSet& out) const;
  // Clears the bits of the last search's expanded tiles.
  void ClearExpandedBits();
  // Called before the tile's block flag or occupier changes: the entry keeps
  // what a search would have read there until then.
  void NoteChange(int tile) {
    ++m_nVersion;
    const Hot& hot = m_hot[tile];
    m_changeLog[m_nVersion & (kChangeLog - 1)] =
        Change{tile, static_cast<uint8_t>(isBlocked(hot) ? 1 : 0), hot.wall};
  }

  // Slots 1..m_nHeapCount; slot 0 holds an F below every F, so that a climb
  // stops at slot 1 without a test of the slot.
  std::vector<HeapEntry> m_pHeap;
  int m_nHeapCount = 0;
  std::vector<AstarNode> m_nodes;  // row-major: (col, row) at row * cols + col
  std::vector<Hot> m_hot;          // padded grid, (cols + 2) x (rows + 2)
  std::vector<CEntity*> m_build;   // occupiers on the padded grid
  // Tiles the last search expanded, one bit per tile of the padded grid; all
  // clear again before the next search sets its own.
  std::vector<uint64_t> m_expandedBits;
  int m_nExpandedCount = 0;                    // tiles the last search expanded
  int m_nExpandedRowMin = 0;                   // their least and greatest row
  int m_nExpandedRowMax = -1;
  mutable std::vector<int32_t> m_singleReads;  // other tiles it read
  int m_nWallTiles = 0;                        // tiles whose occupier is a wall piece
  size_t m_nRememberedBytes = 0;
  std::vector<Change> m_changeLog;       // the change of version v at v % kChangeLog
  // Per padded tile, the StillValid check that last met it in the log.
  mutable std::vector<uint32_t> m_checkSeen;
  mutable uint32_t m_nCheck = 0;
  int m_nCols = 0;
  int m_nRows = 0;
  int m_nStride = 0;  // cols + 2
  RowDivider m_rowOf;  // by m_nStride
  int m_stepOffset[8] = {};  // padded index offset of each neighbour step
  int m_nGoalCol = 0;
  int m_nGoalRow = 0;
  int m_nBestH = 0;
  int m_nBest = -1;  // padded index of the best node
  uint32_t m_nSearch = 0;
  uint32_t m_nOpenMark = 0;
  uint32_t m_nClosedMark = 0;
  uint64_t m_nVersion = 1;  // moves on with every change of a block flag or occupier
  bool m_bWeighing = false;          // the last search weighed walls
  mutable bool m_bSawWall = false;  // the running search met a wall piece (live or dead)
  bool m_bLastRemembered = false;
  uint64_t m_nSearchesRun = 0;
  std::unordered_map<uint64_t, Remembered> m_remembered;  // by query
};
