// POSIX threads, lock and condition of the platform layer, in a file of
// their own so that the fuzzing stand-in for the rest of the layer can use
// them as they are.
#include <pthread.h>

#include "platform/platform.h"

namespace brennik {

static_assert(sizeof(pthread_mutex_t) <= 64 && alignof(pthread_mutex_t) <= 16);
static_assert(sizeof(pthread_cond_t) <= 64 && alignof(pthread_cond_t) <= 16);

namespace {

void* threadStart(void* record) {
    Thread& t = *static_cast<Thread*>(record);
    t.body(t.argument);
    return nullptr;
}

pthread_mutex_t* mutexIn(unsigned char* store) { return reinterpret_cast<pthread_mutex_t*>(store); }
pthread_cond_t* conditionIn(unsigned char* store) { return reinterpret_cast<pthread_cond_t*>(store); }

}  // namespace

bool startThread(Thread& t, void (*body)(void*), void* argument) {
    t.body = body;
    t.argument = argument;
    pthread_t id;
    if (pthread_create(&id, nullptr, threadStart, &t) != 0) return false;
    t.handle = intptr_t(id);
    return true;
}

void joinThread(Thread& t) {
    if (t.handle == 0) return;
    pthread_join(pthread_t(t.handle), nullptr);
    t.handle = 0;
}

Mutex::Mutex() { pthread_mutex_init(mutexIn(store), nullptr); }
Mutex::~Mutex() { pthread_mutex_destroy(mutexIn(store)); }
void Mutex::lock() { pthread_mutex_lock(mutexIn(store)); }
void Mutex::unlock() { pthread_mutex_unlock(mutexIn(store)); }

Condition::Condition() { pthread_cond_init(conditionIn(store), nullptr); }
Condition::~Condition() { pthread_cond_destroy(conditionIn(store)); }
void Condition::wait(Mutex& m) { pthread_cond_wait(conditionIn(store), mutexIn(m.store)); }
void Condition::notifyAll() { pthread_cond_broadcast(conditionIn(store)); }

}  // namespace brennik
