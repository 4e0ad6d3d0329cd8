#pragma once
// The login screen and the screen under which the first loading runs.
//
// Login: background, logo, loading bar, tip lines, the platform login button
// and, once the platform login has answered (loadServerList), the server
// panel: the chosen server's name, a fold-out list of all servers (in the
// reverse of the configuration's order, the remembered server chosen), the
// confirm button and, for accounts that must accept the agreement ("-oppo"
// in the platform user id), an agreement tick and link. The permission
// prompt opens on top until it has been accepted once.
//
// Loading (startUpdate, after confirm): one progress value from 0 to 100,
// shown by a 0.1-s timer on the main thread:
//   0..39   the data-file check on a worker thread (the timer adds 0.5 per
//           tick up to 38 and waits there for the worker);
//   39      hand-over: the timer takes the worker's result (see below);
//   40..60  the configuration tables (the main scene's initXml) and the
//           preloaded images of the resource list, 20 / count each; the last
//           one creates the home base and sets 60 (an empty list creates the
//           home base at once);
//   60..100 the home base's reports (setProgress, setBaseBuilds,
//           addBaseProgress);
//   end     at 99.5 or more the timer stops, the screen removes itself and
//           asks for the activity notices (the first login pop-up).
//
// The data-file check fetches "index.txt" next to the login configuration's
// update address and compares the MD5 of every listed file under "config/".
// It has three outcomes: MATCH (every listed file matched), MISMATCH (a file
// differed or could not be read; logged once, for that file only) and UNKNOWN
// (the list could not be fetched, the address has no folder, or the list held
// no line of two fields). Only MATCH makes m_bFileCheck true: the value of an
// earlier login is never reported again.
//
// Threads: the worker computes into its own fields and only publishes a
// "done" flag (release); the main thread's timer reads the flag (acquire)
// and then applies the result: m_bFileCheck, the update folder put first in
// the search paths (data version 0 or less) and the progress of 39. The
// worker reads files only through the engine's thread-safe file access. The
// worker is joined, never detached: the screen cannot go before it ends (its
// progress passes 39 only after the worker), and the destructor cancels the
// worker's transfer and joins it, which takes at most about a second.
// Everything else is main-thread only.
//
// Tag 1029, z-order 1045; swallows every touch while it exists.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Sprite;
class Texture2D;
namespace ui {
class Button;
class LoadingBar;
}  // namespace ui
}  // namespace engine

class CLoadingLayer : public engine::Layer {
 public:
  enum class FileCheck { UNKNOWN = 0, MATCH = 1, MISMATCH = 2 };

  ~CLoadingLayer() override;
  static CLoadingLayer* create();
  bool init() override;
  // The screen while it exists, else null.
  static CLoadingLayer* getLoadingLayer() { return m_pLoading; }

  // ---- login and server choice -------------------------------------------------
  // Builds and shows the server panel (after the platform login). A second
  // call on the same screen rebuilds the list in the existing panel.
  void loadServerList();
  // Fills the list with one row per server and chooses a server.
  void reloadServerList();
  // Unfolds (non-zero) or folds (0) the list over 0.2 s.
  void setServerListState(int open);
  // Handler of every button of the screen, told apart by widget name.
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void sdkLogin();
  void sdkGetPermission();
  void setLoginType(int type) { m_nLoginType = type; }
  int getLoginType() const { return m_nLoginType; }
  // Whether a server is chosen (false while the server list is empty).
  bool hasChosenServer() const { return m_bServerChosen; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

  // ---- data-file check and first loading ---------------------------------------
  // Starts the timer and the worker, once per screen (not again while
  // m_bSdkLogin is set).
  void startUpdate();
  // The worker's entry and body.
  static void* ThreadFunc(void* layer);
  void checkUpdate();
  // The check itself: `body` is the fetched list. Pure apart from file reads
  // (engine file access) and the one log line of a mismatch. Any thread.
  static FileCheck checkFileList(const std::string& body);
  // The list's address for the update address: everything after its last "/"
  // replaced by "index.txt"; "" when there is no "/" after the first
  // character.
  static std::string indexUrlFor(const std::string& updateUrl);
  // Appends the non-empty pieces of `text` between any of `delimiters`.
  static void splitString(const char* text, const char* delimiters, std::vector<std::string>& out);

  void updateProgress(float dt);
  void startLoading();
  void imageLoaded(engine::Texture2D* texture);
  // Adds `amount` to the progress.
  void setProgress(float amount);
  // The home base is about to place `count` buildings.
  void setBaseBuilds(int count);
  void addBaseProgress();
  float getProgress() const { return m_fProgress; }

  // A failed login while loading: back to the server panel, so that the
  // player can choose again (the error itself is shown by the caller above
  // this screen). The home base being built goes.
  void returnToServerChoice();

  // Set while the player has confirmed a server on this screen and loading
  // runs; cleared by the constructor and the main scene's restarts.
  static bool m_bSdkLogin;
  // The data-file check's result as the login request sends it.
  static bool m_bFileCheck;
  // The last check's outcome (UNKNOWN until one ran).
  static FileCheck m_eFileCheck;

 protected:
  CLoadingLayer();

 private:
  std::string resolutionName(const char* pattern) const;
  // Parts of init, in the order the elements are built.
  void addSheets();
  void addBackground();
  engine::Node* addBarFrame();
  void addBar(engine::Node* frame);
  void addTipLines(engine::Node* frame);
  void addLoginButton(engine::Node* frame);
  void openPermissionPrompt();
  // Parts of loadServerList: the seven panel widgets, in order.
  void buildServerPanel();
  void addConfirmAndAgreement(float arrowRight, float middle);
  // Adds one widget of the server panel (a button gets selectEvent).
  void addPanelWidget(engine::ui::Widget* widget, int z, bool button);
  engine::Node* findPanelWidget(const std::string& name) const;
  void chooseServer(size_t index);
  void setConfirmEnabled(bool enabled);
  void joinWorker();

  engine::Sprite* m_pBg = nullptr;
  engine::ui::LoadingBar* m_pLoadingBar = nullptr;
  float m_fProgress = 0;
  float m_fStep = 0;
  engine::Label* m_pPercentLabel = nullptr;
  std::vector<std::string> m_vec_images;
  int m_nLoaded = 0;
  std::unique_ptr<std::thread> m_pThread;
  std::string m_sUpdatePath;
  engine::ui::Button* m_pLoginBtn = nullptr;
  int64_t m_lLastBackTime = 0;
  std::vector<engine::Node*> m_vec_serverWidgets;
  int m_nLoginType = 0;
  engine::ui::Button* m_pTick = nullptr;
  bool m_bNeedAgree = false;

  bool m_bServerChosen = false;
  bool m_bLoadingStarted = false;  // startLoading ran
  bool m_bBaseCreated = false;
  bool m_bRemoving = false;

  // Written by the worker before it publishes m_bCheckDone; read by the main
  // thread only after it has seen the flag.
  FileCheck m_eWorkerResult = FileCheck::UNKNOWN;
  int m_nWorkerVer = 0;
  std::string m_sWorkerUrl;  // the update address, copied for the worker
  std::atomic<bool> m_bCheckDone{false};
  // Set by the destructor: the worker's list fetch ends at once.
  std::atomic<bool> m_bCancelCheck{false};
  bool m_bHandedOver = false;

  static CLoadingLayer* m_pLoading;
};
