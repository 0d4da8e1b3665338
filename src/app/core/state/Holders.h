#pragma once

// State holders: include this header to declare and use them.
//
// All application state lives in one ProviderContainer (created at start-up,
// destroyed at quit after the root view). A holder is declared once, at
// namespace scope, under its system name; the container makes it on first
// use and hands the same instance to everyone.
//
// ---------------------------------------------------------------------------
// 1. Declaring holders
// ---------------------------------------------------------------------------
//
// Plain value (recomputed when something it watches changes):
//
//   inline const Provider<bool> serviceRunningProvider{
//       "serviceRunningProvider",
//       [](Ref ref) { return ref.watch(connectionNotifierProvider).value() == ...; },
//       {.autoDispose = true}};
//
// Asynchronous value (state AsyncValue<T>: loading, data or error). The build
// is a coroutine; it takes Ref BY VALUE and captures nothing (QCoro rule):
//
//   inline const FutureProvider<AppDirectories> appDirectoriesProvider{
//       "appDirectoriesProvider", [](Ref ref) -> QCoro::Task<AppDirectories> {
//           auto info = co_await ref.watchFuture(appInfoProvider);  // waits, and depends
//           if (!ref.mounted()) co_return {};                      // rebuilt meanwhile
//           co_return AppDirectories{...};
//       }};
//
// Asynchronous value fed by a stream (every item is data, every error is
// error; the stream stays subscribed until the next rebuild or disposal):
//
//   inline const StreamProvider<bool> hasAnyProfileProvider{
//       "hasAnyProfileProvider", [](Ref ref) -> StreamPtr<bool> { return dao.watchAny(); }};
//
// Notifier: a QObject with state and operations (QML binds to its
// Q_PROPERTYs with NOTIFY stateChanged and calls its Q_INVOKABLEs). Derive
// from Notifier<T> (plain state), AsyncNotifier<T> (build() returns
// QCoro::Task<T>) or StreamNotifier<T> (build() returns StreamPtr<T>):
//
//   class ProxiesSortNotifier : public Notifier<ProxiesSort> {
//       Q_OBJECT
//       Q_PROPERTY(int sort READ sortIndex NOTIFY stateChanged)
//     public:
//       Q_INVOKABLE void update(ProxiesSort sort) { setState(sort); ... }
//     protected:
//       ProxiesSort build() override { ... ref().read(preferencesProvider) ... }
//   };
//   inline const NotifierProvider<ProxiesSortNotifier> proxiesSortNotifierProvider{
//       "proxiesSortNotifierProvider"};
//
// build() runs at creation and again at every rebuild on the SAME object:
// fields that build() does not reset survive rebuilds. Inside build() and
// the operations, ref() is the current build's Ref; take it afresh after
// each co_await, or keep a copy and check `ref.mounted()` (false once the
// holder was rebuilt or disposed; the notifier itself may then be gone).
// Asynchronous notifiers set their state with setData/setError/setLoading;
// plain ones with setState. Setting a state equal to the current one
// (types with ==) notifies nobody.
//
// Families: one member per argument (equal arguments, same member; the
// argument type needs == and std::hash or qHash). Build functions take the
// argument after Ref, by value:
//
//   inline const ProviderFamily<FutureProvider<ProfileDetailsState>, QString>
//       profileDetailsNotifierProvider{"profileDetailsNotifierProvider",
//           [](Ref ref, QString id) -> QCoro::Task<ProfileDetailsState> {...},
//           {.autoDispose = true}};
//   ref.watch(profileDetailsNotifierProvider(id));
//
// A notifier family makes each member with N(arg):
//   inline const ProviderFamily<NotifierProvider<UpdateProfileNotifier>, QString>
//       updateProfileNotifierProvider{"updateProfileNotifierProvider", {.autoDispose = true}};
//
// Options (HolderOptions, last argument):
//   .autoDispose = true  disposed once nothing watches or listens to it and no
//                        keep-alive link is held (the check runs on the next
//                        turn of the event loop, so a listener that leaves and
//                        comes straight back keeps it). Default: kept for the
//                        container's whole life once created.
//   .secret = true       its value is or carries a secret: observers (the
//                        developer log) get its name only, never its value.
//
// ---------------------------------------------------------------------------
// 2. Using holders
// ---------------------------------------------------------------------------
//
// Inside a build (Ref):
//   ref.watch(p)          the state; this holder rebuilds whenever p changes
//   ref.read(p)           the state, no subscription
//   ref.notifier(p)       p's notifier object, to call an operation
//   co_await ref.watchFuture(p)
//                         the value of an asynchronous holder (its error
//                         rethrown); this holder rebuilds when p starts on a
//                         new value (reload, newer data), not when the awaited
//                         value arrives
//   co_await ref.readFuture(p)
//                         the same without depending on p
//   ref.listen(p, [](const std::optional<S>& previous, const S& next) {...},
//              fireImmediately)
//                         react to changes without rebuilding; ends with this build
//   ref.onDispose(f)      runs when this build ends (rebuild or disposal):
//                         stop timers, cancel streams and downloads
//   ref.onCancel(f) / ref.onResume(f)
//                         last listener left / a listener came back
//   ref.keepAlive()       a KeepAliveLink: an auto-dispose holder stays while open
//   ref.invalidateSelf()  build again (onDispose callbacks first)
//   RefLifeCycle::disposeDelay(ref, 15s)
//                         stay alive 15 s after the last listener leaves
//
// From outside (start-up, presenters, tests), on the ProviderContainer:
//   container.read(p), container.notifier(p), co_await container.future(p),
//   auto sub = container.listen(p, callback, fireImmediately)   (RAII: the
//   holder stays alive and the callback runs while `sub` lives),
//   auto sub = container.subscribe(p), container.invalidate(p), container.exists(p).
//
// From QML: a view keeps a holder for its own lifetime with
//   HolderSubscription { id: conn; holder: "connectionNotifierProvider" }
// and binds to conn.notifier (set `argument` for a family member); the root
// view calls container.exposeTo(engine) once.
//
// A plain holder whose build throws keeps that error: read and watch rethrow
// it. An asynchronous holder turns a thrown error into its error state.
// Keep-last-data: an asynchronous holder's loading and error states keep the
// last data (AsyncValue::value(), hasValue()).
//
// ---------------------------------------------------------------------------
// 3. Overrides and observers
// ---------------------------------------------------------------------------
//
//   ProviderContainer container(
//       {environmentProvider.overrideWithValue(Environment::prod),
//        appInfoProvider.overrideWith([](Ref) -> QCoro::Task<AppInfoEntity> {...}),
//        connectionNotifierProvider.overrideWith([] { return std::make_unique<FakeConnection>();
//        }), profileDetailsNotifierProvider.overrideWith(...)},      // every member
//       {&providerLogObserver},
//       &fakeScheduler);                                          // tests: move time by hand
//
// Observers (ProviderObserver) see every holder added, updated and disposed;
// ProviderLogObserver writes those lines to the developer log.
//
// Everything runs on the container's (UI) thread. Values from other threads
// come in through Stream<T>::post or queued calls.

#include "core/async/ReplaySubject.h"
#include "core/async/Stream.h"
#include "core/state/AsyncNotifier.h"
#include "core/state/AsyncValue.h"
#include "core/state/FutureProvider.h"
#include "core/state/Notifier.h"
#include "core/state/NotifierProvider.h"
#include "core/state/Provider.h"
#include "core/state/ProviderContainer.h"
#include "core/state/ProviderFamily.h"
#include "core/state/Ref.h"
#include "core/state/RefLifeCycle.h"
#include "core/state/StreamNotifier.h"
#include "core/state/StreamProvider.h"
