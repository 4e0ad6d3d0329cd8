/*
 * Keeps one retained texture per resolved path and loads more either directly or through a queue
 * of requests. An asynchronous request is queued under a fresh id, its file is measured on the
 * worker thread or at the call, and the result is posted to the main thread. There the matching
 * request is marked ready, and ready requests are delivered from the head of the queue. The job
 * list and stop flag are shared with the worker under its mutex; the texture map and request queue
 * belong to the main thread and have no lock.
 */
#include "engine/scene/TextureCache.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/ImageHeader.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

namespace {
TextureCache* g_instance = nullptr;
bool g_deterministic = false;

// Posts `fn` to the main-thread queue drained at step 1 of the next frame.
// Safe from any thread.
void postToMainThread(std::function<void()> fn) {
  Director::getInstance()->getScheduler()->runOnMainThread(std::move(fn));
}
}  // namespace

// State shared with the loader thread: the mutex guards jobs and stop, while done is set before
// the thread starts and not changed afterwards.
struct TextureCache::Worker {
  struct Job {
    uint64_t id;
    std::string path;
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stop = false;
  std::thread thread;
  std::function<void(uint64_t, Result)> done;  // called on the worker thread

  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return stop || !jobs.empty(); });
        // Stop is tested before the queue is read, so jobs still waiting at shutdown are
        // abandoned.
        if (stop) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs with the mutex released, so the main thread can queue more jobs while a file is being
      // read.
      done(job.id, TextureCache::measure(job.path));
    }
  }
};

TextureCache* TextureCache::getInstance() {
  if (g_instance == nullptr) {
    g_instance = new TextureCache();
    // The worker posts into the director's queue, so it stops before the
    // director goes; the textures themselves go with the other caches.
    EngineReset::registerHook("TextureCacheWorker", [] {
      if (g_instance != nullptr) {
        g_instance->stopWorker();
        g_instance->unbindAllImageAsync();
      }
    }, EngineReset::kOrderDirector - 1);
    EngineReset::registerHook("TextureCache", [] { TextureCache::destroyInstance(); },
                              EngineReset::kOrderCaches);
  }
  return g_instance;
}

void TextureCache::destroyInstance() {
  delete g_instance;
  g_instance = nullptr;
}

void TextureCache::setDeterministicAsync(bool deterministic) { g_deterministic = deterministic; }
bool TextureCache::isDeterministicAsync() { return g_deterministic; }

TextureCache::TextureCache() : alive_(std::make_shared<int>(0)) {}

TextureCache::~TextureCache() {
  stopWorker();
  // Expires the weak pointers held by completions still in the main-thread queue, so they do
  // nothing if they run later.
  alive_.reset();
  unbindAllImageAsync();
  removeAllTextures();
}

void TextureCache::stopWorker() {
  if (!worker_) return;
  {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stop = true;
  }
  worker_->wake.notify_all();
  // Waits for the job in progress to end; after that no thread uses the worker and it can be
  // freed. A later request that needs the worker starts a new one.
  if (worker_->thread.joinable()) worker_->thread.join();
  worker_.reset();
}

// Uses no cache members, so it can run on the worker; the failure text travels in the result and
// is logged on delivery.
TextureCache::Result TextureCache::measure(const std::string& path) {
  Result r;
  FileUtils* files = FileUtils::getInstance();
  r.fullPath = files->fullPathForFilename(path);
  if (r.fullPath.empty()) {
    r.error = "cannot find " + path;
    return r;
  }
  Data data = files->getDataFromFile(r.fullPath);
  ImageSize size;
  std::string why;
  if (!ImageHeader::readPngSize(data.getBytes(), data.getSize(), &size, &why)) {
    r.error = r.fullPath + ": " + why;
    return r;
  }
  r.ok = true;
  r.width = size.width;
  r.height = size.height;
  return r;
}

// A name that is already a key skips the file lookup; otherwise the result is the resolved path,
// empty when nothing is found.
std::string TextureCache::keyFor(const std::string& path) const {
  if (textures_.count(path) != 0) return path;
  return FileUtils::getInstance()->fullPathForFilename(path);
}

Texture2D* TextureCache::addImage(const std::string& path) {
  const std::string full = keyFor(path);
  if (full.empty()) {
    log("texture: cannot find %s", path.c_str());
    return nullptr;
  }
  auto it = textures_.find(full);
  if (it != textures_.end()) return it->second;
  Texture2D* t = Texture2D::createWithFile(full);
  if (t == nullptr) return nullptr;  // logged by the texture
  // The new texture is autoreleased, so the cache takes a reference of its own.
  t->retain();
  textures_[full] = t;
  return t;
}

void TextureCache::addImageAsync(const std::string& path, Callback callback) {
  Request r;
  r.id = nextId_++;
  r.path = path;
  r.callback = std::move(callback);
  const std::string full = keyFor(path);
  r.fullPath = full;
  // Queued before a completion is posted, because complete() finds the request by its id.
  requests_.push_back(r);
  const uint64_t id = r.id;

  if (!full.empty() && textures_.count(full) != 0) {
    Result cached;
    cached.fullPath = full;
    cached.ok = true;
    postCompletion(id, cached);
    return;
  }
  if (g_deterministic) {
    postCompletion(id, measure(path));
    return;
  }
  if (!worker_) {
    worker_ = std::make_shared<Worker>();
    std::weak_ptr<int> alive = alive_;
    worker_->done = [alive](uint64_t doneId, Result result) {
      postToMainThread([alive, doneId, result]() {
        if (alive.lock() && g_instance != nullptr) g_instance->complete(doneId, result);
      });
    };
    // The thread can hold a raw pointer because stopWorker joins it before worker_ is reset.
    Worker* w = worker_.get();
    worker_->thread = std::thread([w] { w->run(); });
  }
  {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->jobs.push_back(Worker::Job{id, path});
  }
  worker_->wake.notify_one();
}

void TextureCache::postCompletion(uint64_t id, Result result) {
  // Ids restart at 1 in a new cache, so a completion checks that the cache which issued its id is
  // still alive, not merely that some cache exists.
  std::weak_ptr<int> alive = alive_;
  postToMainThread([alive, id, result]() {
    if (alive.lock() && g_instance != nullptr) g_instance->complete(id, result);
  });
}

void TextureCache::complete(uint64_t id, Result result) {
  // Unbinding does not cancel the worker's job, so a result may arrive for a dropped request; its
  // id then matches nothing and the result is ignored.
  for (Request& r : requests_) {
    if (r.id == id) {
      r.ready = true;
      r.result = std::move(result);
      break;
    }
  }
  deliverReady();
}

// If request 2 finishes before request 1, nothing is delivered while 1 waits at the head; once 1
// completes, the loop delivers 1 and then 2.
void TextureCache::deliverReady() {
  // Callbacks run strictly in request order: a finished request waits for
  // every earlier one.
  while (!requests_.empty() && requests_.front().ready) {
    // Taken off the queue before its callback runs, so the callback may add or unbind requests
    // without disturbing this one.
    Request r = std::move(requests_.front());
    requests_.pop_front();
    Texture2D* texture = nullptr;
    if (r.result.ok) {
      // Two requests for one file share a texture: the first delivered creates it, the second
      // finds it here.
      auto it = textures_.find(r.result.fullPath);
      if (it != textures_.end()) {
        texture = it->second;
      } else {
        texture = Texture2D::createWithSize(r.result.fullPath, r.result.width, r.result.height);
        texture->retain();
        textures_[r.result.fullPath] = texture;
      }
    } else {
      log("texture: async load failed: %s", r.result.error.c_str());
    }
    if (r.callback) {
      // The callback may remove the texture from the cache; keep it alive
      // for the duration of the call.
      if (texture) texture->retain();
      r.callback(texture);
      if (texture) texture->release();
    }
  }
}

void TextureCache::unbindImageAsync(const std::string& path) {
  const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
  // The dropped callbacks are destroyed after the queue is consistent again
  // (see unbindAllImageAsync).
  std::vector<Request> dropped;
  for (auto it = requests_.begin(); it != requests_.end();) {
    // Compares the resolved path too, so a request made under another name for the same file is
    // also dropped.
    if (it->path == path || (!full.empty() && it->fullPath == full)) {
      dropped.push_back(std::move(*it));
      it = requests_.erase(it);
    } else {
      ++it;
    }
  }
  // Later requests may now be at the head and ready.
  deliverReadyLater();
}

// Posts the delivery so that no callback runs inside the unbind call itself.
void TextureCache::deliverReadyLater() {
  std::weak_ptr<int> alive = alive_;
  postToMainThread([alive]() {
    if (alive.lock() && g_instance != nullptr) g_instance->deliverReady();
  });
}

void TextureCache::unbindAllImageAsync() {
  // Moved out first: destroying a callback may release the last reference
  // to its owner, whose destructor may come back here.
  std::deque<Request> dropped;
  dropped.swap(requests_);
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  it = textures_.find(FileUtils::getInstance()->fullPathForFilename(key));
  return it == textures_.end() ? nullptr : it->second;
}

// The map is keyed by path, so this scans by pointer; a texture not in the cache is not released.
void TextureCache::removeTexture(Texture2D* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second == texture) {
      it->second->release();
      textures_.erase(it);
      return;
    }
  }
}

void TextureCache::removeTextureForKey(const std::string& key) {
  auto it = textures_.find(key);
  if (it == textures_.end()) it = textures_.find(FileUtils::getInstance()->fullPathForFilename(key));
  if (it == textures_.end()) return;
  it->second->release();
  textures_.erase(it);
}

void TextureCache::removeAllTextures() {
  for (auto& t : textures_) t.second->release();
  textures_.clear();
}

}  // namespace engine
