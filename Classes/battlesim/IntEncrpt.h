#pragma once
// Masks a number that decides a battle (hit points, attacks, a boss's damage
// total, troop counts) so that it is never held in memory as it is.
//
// Each owner holds its own IntEncrpt, stores encryptValue(v) and reads back
// through decrypt. Both are the same exclusive-or with one of six fixed 32-bit
// masks, picked from the C library generator when the owner is made (that draw
// never touches the battle's own generator, so it cannot shift a battle's
// random sequence). Main thread only (rand() is process-wide).

class IntEncrpt {
 public:
  IntEncrpt();

  int encryptValue(int value) const;
  int decrypt(int value) const;

 private:
  int m_nIndex;  // 0..5, the mask in use
};
