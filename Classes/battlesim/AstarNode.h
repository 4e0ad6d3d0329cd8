#pragma once
// One tile of the path finder's grid: the tile's occupancy, which survives
// searches, and the search data of the last search. The grid writes the search
// data (G, H, F, state, parent) of the nodes on the path it returns; the search
// data of other nodes is not kept up to date.

#include <cstdint>

class CEntity;

struct AstarNode {
  // Values of m_nState.
  static constexpr int8_t STATE_NEW = 1;     // not visited in this search
  static constexpr int8_t STATE_OPEN = 2;    // in the open heap
  static constexpr int8_t STATE_CLOSED = 4;  // expanded

  bool m_bOccupy = false;  // the tile is blocked
  int m_nG = 0;            // cost from the start along the best path found
  int m_nH = 0;            // estimated cost to the goal
  int m_nF = 0;            // m_nG + m_nH
  int8_t m_nState = STATE_NEW;
  int m_nCol = 0;                  // tile x
  int m_nRow = 0;                  // tile y
  CEntity* m_pBuild = nullptr;     // entity occupying the tile; not owned
  AstarNode* m_pParent = nullptr;  // predecessor on the best path, or null

  void computeF() { m_nF = m_nG + m_nH; }
};
