#pragma once
// The running battle screen's display of general-skill activations.
//
// A battle screen derives from it; while the screen lives it is the one that
// getGSkillShowImpl() answers (null when no battle screen is up), so the
// simulation can show a skill that takes effect without knowing the screen.
// Main thread only.

class GeneralSkillShowImpl {
 public:
  // The running battle screen's display, or null.
  static GeneralSkillShowImpl* getGSkillShowImpl() { return s_pCurrent; }

  // Queues the show of general `gid` of `camp` using `skillId`.
  virtual void addSkillShow(int camp, int skillId, int gid) = 0;

 protected:
  GeneralSkillShowImpl() { s_pCurrent = this; }
  virtual ~GeneralSkillShowImpl() {
    if (s_pCurrent == this) s_pCurrent = nullptr;
  }

 private:
  static inline GeneralSkillShowImpl* s_pCurrent = nullptr;
};
