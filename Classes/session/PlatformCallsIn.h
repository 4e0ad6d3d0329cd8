#pragma once
// The calls in of the platform bridge: what the host reports to the core.
//
// On Android these are static native methods of the engine's Java support
// class (their Java parameters noted beside each); the JNI entry points
// forward to these functions. The host makes every call on the engine thread
// (the thread that runs the frame loop): each posts its custom event
// synchronously, and the main scene's handlers act on it at once.

// nativeInitOK(int code): logs "sdk init ok::<code>", resumes the engine and
// posts "sdkInit" with no user data, whatever the code.
void nativeInitOK(int code);

// nativeLoginOK(String uid): logs "sdk login ok uid::<uid>" and posts
// "loginok" with a new 100-byte character buffer (new char[100]) holding the
// id; the handler owns the buffer and releases it with delete[]. An id of 100
// characters or more keeps its first 99, with a log line. A null or empty id
// is refused with the log line "nativeLoginOK: no platform user id; login
// refused" and posts nothing.
void nativeLoginOK(const char* uid);

// nativePayOK(int productId, String transactionId): logs "sdk pay ok
// product <id>" and posts "payok" with a new PurchaseResult (the handler
// deletes it). A null or empty transaction id is refused with the log line
// "nativePayOK: no transaction id; purchase not reported" and posts nothing.
void nativePayOK(int productId, const char* transactionId);

// nativeQuit(int result): logs "sdk quit ret::<result>"; 2 resumes the engine
// and ends the application; any other value does nothing more.
void nativeQuit(int result);

// nativeReload(String uid): logs "nativeReload uid::<uid>" and re-logs in
// with the new platform account (CGameApp::reload). A null or empty id is
// refused with a log line and changes nothing.
void nativeReload(const char* uid);

// nativeRestart(): logs "nativeRestart", resumes the engine and posts
// "restart" with no user data.
void nativeRestart();
