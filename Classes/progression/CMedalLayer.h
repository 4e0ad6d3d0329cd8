#pragma once
// The medal (military rank) screen: the ranks of the rank table one rank
// type per page, reached ranks in colour, the rewards and name of a touched
// rank, the medals still needed for the next rank, and the claim of a rank
// reward the server offers (241 asks on opening, 242 claims).
//
// Opened from the home base (create(): the current rank's page, its icons
// flying in one per 0.2 s) or after a battle that changed the rank
// (createWithPreLv(): the new rank's page in place, the highlight moving
// from the rank before to the new one; the callback runs when the screen is
// closed). Either way the screen adds itself to the running scene at z 1023
// under tag 1007 and the name "CMedalLayer"; it swallows every touch that no
// widget above it takes. Main thread only.
#include <functional>
#include <vector>

#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"
#include "widgets/LayerTouch.h"

class CMedalLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "CMedalLayer";
  // The node of the medals-needed line on the root; each 241 reply puts a
  // new one in the old one's place.
  static constexpr const char* kProgressName = "progress_line";
  static constexpr float kFlyInSeconds = 0.2f;

  // Null without a running scene or when the frame cannot be built.
  static CMedalLayer* create();
  // The screen after a battle that changed the rank from `preRank`;
  // `onClose` runs once when the close button is touched.
  static CMedalLayer* createWithPreLv(int preRank, const std::function<void()>& onClose);
  // The running scene's screen, or null.
  static CMedalLayer* getMedalLayer();

  bool init() override;
  virtual bool initWithPreLv(int preRank, const std::function<void()>& onClose);
  // Handles 241 and 242; every other command is ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // The claim button "jl_btn" takes touches and its normal look, or greys.
  void updateRewardState(bool enabled);
  // The page buttons keep the page within 1 to the type count.
  void updateBtnState();
  // The four reward amounts ("????" above the best rank) and the detail
  // panel (name and picture) of `rank`.
  void setRewardByRank(int rank);
  // Rebuilds the page of `type` (the old icons and their flights go at once)
  // and starts the fly-in from the first icon.
  void crateListByType(int type);
  // Where the index-th icon of the page rests, in the root's space.
  engine::Vec2 getDesPos(int index) const;
  void updateAction(float dt);
  void actionEnd();
  void showWords();
  void callfunc();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Guide hook: with b 0 the root's child tagged a, else the screen's own;
  // with b the root's child a's child b.
  engine::Node* getUINode(int a, int b);
  // Removes the screen as its close button does; the close callback runs once.
  void close();

  engine::Node* getRoot() const { return m_pRoot; }
  int getCurType() const { return m_nCurType; }
  const std::vector<engine::Node*>& getRankBtns() const { return m_vecRankBtns; }
  engine::Node* getHalo() const { return m_pHalo; }
  engine::Node* getRankPanel() const { return m_pRankPanel; }
  engine::Node* getRewardBox() const { return m_pRewardBox; }
  engine::Node* getPreRankBtn() const { return m_pPreRankBtn; }
  engine::Node* getCurRankBtn() const { return m_pCurRankBtn; }
  // The rank before the battle (0 when opened from the base).
  int getPreRank() const { return m_nPreRank; }

 protected:
  friend struct engine::Creator;
  CMedalLayer() = default;
  ~CMedalLayer() override;

 private:
  SheetUses m_sheets;  // given back when the screen goes
  bool initUI();
  // An icon of each rank of `type`, below the view; sets the current (and,
  // with `preRank`, the previous) rank's icon.
  void buildIcons(int type, int preRank);
  void showProgress();
  void showType(int type);
  // The best rank: the larger of the current and the highest reached.
  static int bestRank();

  engine::Node* m_pRoot = nullptr;  // owned by the tree
  float m_fScale = 1;
  int m_nCurType = 0;
  int m_nTypeCount = 0;
  int m_nActionIndex = 0;
  std::vector<engine::Node*> m_vecRankBtns;  // children of m_pRoot
  bool m_bCurRankOnPage = false;
  engine::Node* m_pCurRankBtn = nullptr;
  engine::Node* m_pPreRankBtn = nullptr;
  engine::Node* m_pHalo = nullptr;
  engine::Sprite* m_pTypeIcon = nullptr;
  engine::Sprite* m_pRewardBox = nullptr;
  engine::Sprite* m_pRankPanel = nullptr;
  std::function<void()> m_closeCallback;
  int m_nPreRank = 0;
  bool m_bClosed = false;
  bool m_bClaiming = false;  // 242 sent, its answer not yet taken
  baserequests::Awaited m_awaited{"CMedalLayer"};  // the claims sent
  bool m_bOpened = false;  // in the scene: its closing is announced
  LayerTouch m_touch;
};
