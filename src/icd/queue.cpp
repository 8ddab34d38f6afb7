// Command queues and events.
//
// A queue runs its commands one at a time in the order they were enqueued
// (an out-of-order queue too), on the thread that finds it idle: usually
// the enqueuing thread itself, at once, or the thread whose event
// completion releases the first waiting command (a user event's
// clSetUserEventStatus, another queue's command). So a queue has no thread
// of its own; clFlush has nothing to do, and clFinish waits until the queue
// is empty. A command whose wait list holds an event that ended with an
// error does not run and ends with CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST.
//
// Lock order: a queue's mutex, then an event's; callbacks are called with no
// lock held.
#include "icd/entries.h"

namespace tc_icd {
namespace {

bool known_event(cl_event e) { return valid(e, Kind::event) != nullptr; }

// Checks run from malformed to unsupported, so the code returned depends on their order. With the
// standard bit values, 8 (CL_QUEUE_ON_DEVICE_DEFAULT alone) gives CL_INVALID_VALUE, while 4 or 12,
// well formed but asking for a device queue, gives CL_INVALID_QUEUE_PROPERTIES.
cl_int validate_queue_properties(cl_command_queue_properties p) {
  const cl_command_queue_properties known = CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE | CL_QUEUE_PROFILING_ENABLE |
                                            CL_QUEUE_ON_DEVICE | CL_QUEUE_ON_DEVICE_DEFAULT;
  if (p & ~known) return CL_INVALID_VALUE;
  if ((p & CL_QUEUE_ON_DEVICE_DEFAULT) && !(p & CL_QUEUE_ON_DEVICE)) return CL_INVALID_VALUE;
  if (p & CL_QUEUE_ON_DEVICE) return CL_INVALID_QUEUE_PROPERTIES;  // no device-side queues
  return CL_SUCCESS;
}

// Both creation entry points end here. Nothing is allocated or retained until the checks have
// passed, so the failure paths have nothing to undo; the comma expressions store the code and then
// return null.
cl_command_queue make_queue(cl_context c, cl_device_id d, cl_command_queue_properties p,
                            std::vector<cl_queue_properties> array, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  if (!valid(d, Kind::device) || !device_in(c, d)) return set_error(errcode_ret, CL_INVALID_DEVICE), nullptr;
  cl_int st = validate_queue_properties(p);
  if (st != CL_SUCCESS) return set_error(errcode_ret, st), nullptr;
  auto* q = new _cl_command_queue;
  q->context = c;
  // Paired with the release in destroy_queue.
  retain_internal(c);
  q->device = d;
  q->properties = p;
  q->properties_array = std::move(array);
  set_error(errcode_ret, CL_SUCCESS);
  return q;
}

// The references taken here on the context and, when there is one, the queue are dropped by
// destroy_event. A user event passes a null queue.
cl_event make_event(cl_context c, cl_command_queue q, cl_command_type type, cl_int status) {
  auto* e = new _cl_event;
  e->context = c;
  retain_internal(c);
  e->queue = q;
  if (q) retain_internal(q);
  e->command_type = type;
  e->status.store(status);
  // For a command, submit is only a first value: drain overwrites it when it takes the command off
  // the queue.
  e->queued = e->submit = now_ns();
  return e;
}

// Declared early because set_status and drain call each other: finishing an event can start
// another queue, whose commands finish further events.
void drain(cl_command_queue q);

// Moves the event to `status` (a later state, or a negative error) and calls
// the callbacks it reaches; a finished event wakes its waiters and the
// queues whose first command waits on it.
void set_status(cl_event e, cl_int status) {
  // Both lists are filled under the event's mutex and used after it is released. A callback may
  // use this same event, whose mutex is not recursive, and drain locks a queue before an event, so
  // calling it with the event locked would reverse the lock order.
  std::vector<_cl_event::StatusCallback> due;
  std::vector<cl_command_queue> kick;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    // Stored under the mutex so that drain, wait_for and clSetEventCallback, which check the
    // status under the same mutex, cannot miss the change between their check and their
    // registration or wait.
    e->status.store(status, std::memory_order_release);
    auto& cbs = e->callbacks;
    for (size_t i = 0; i < cbs.size();) {
      // Statuses count down: queued 3, submitted 2, running 1, complete 0, errors below 0. A
      // callback registered for CL_RUNNING is therefore due at 1, at 0 and at -5 alike. After an
      // erase the next entry slides into slot i, so i stays put.
      if (status <= cbs[i].on) {
        due.push_back(cbs[i]);
        cbs.erase(cbs.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // The swap also hands over the queue references that drain took; they are released below after
    // each queue has been drained.
    if (status <= CL_COMPLETE) kick.swap(e->waiters);
  }
  if (status <= CL_COMPLETE) e->changed.notify_all();
  // A callback receives the state it registered for, not the one reached: one registered for 1 and
  // called at 0 still gets 1. An error is passed through unchanged.
  for (auto& cb : due) cb.fn(e, status < 0 ? status : cb.on, cb.user_data);
  for (cl_command_queue q : kick) {
    drain(q);
    release_internal(q);
  }
}

// Runs the queue's commands while the first one is ready and no other thread
// runs them.
void drain(cl_command_queue q) {
  for (;;) {
    std::unique_lock<std::mutex> lock(q->mutex);
    // When a queue is running, returning loses nothing: the drain that runs it loops and looks at
    // pending again. This also covers a callback that enqueues into its own queue while a command
    // is running.
    if (q->running || q->pending.empty()) return;
    TcCommand& front = q->pending.front();
    bool failed = false;
    // The scan stops at the first unfinished event and starts over on the next drain, so failed is
    // rebuilt each time. With waits of complete, -5 and running, it registers on the third; once
    // that ends, the rescan meets the -5 again.
    for (cl_event w : front.waits) {
      cl_int st = w->status.load(std::memory_order_acquire);
      if (st > CL_COMPLETE) {
        std::lock_guard<std::mutex> event_lock(w->mutex);
        // Second look, now under the event's mutex. If the event finished after the first load,
        // set_status has already taken the waiters list, and a queue added now would never be
        // woken.
        if (w->status.load(std::memory_order_acquire) > CL_COMPLETE) {
          // Keeps the queue alive while it is listed. Every drain that stops here adds its own
          // entry with its own reference, so a queue may be listed several times.
          retain_internal(q);
          w->waiters.push_back(q);
          return;
        }
        st = w->status.load(std::memory_order_acquire);
      }
      if (st < 0) failed = true;
    }
    // front refers to an element inside pending, so the command must be moved out before pop_front
    // destroys that element.
    TcCommand cmd = std::move(front);
    q->pending.pop_front();
    // Set under the same lock as the pop, so that no other thread starts the next command and
    // clFinish does not take the emptied list for a finished queue.
    q->running = true;
    lock.unlock();

    cl_event e = cmd.event;
    e->submit = now_ns();
    set_status(e, CL_SUBMITTED);
    e->start = now_ns();
    set_status(e, CL_RUNNING);
    // A command with a failed wait still passes through submitted and running; only its work is
    // skipped. Markers and barriers have no work and succeed here.
    cl_int result = failed ? CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST : (cmd.work ? cmd.work() : CL_SUCCESS);
    e->end = now_ns();
    // The references taken by enqueue are dropped, and the work function with its captures
    // destroyed, before the final status is announced, so whoever waits on the event finds them
    // already gone.
    for (Object* o : cmd.held) release_internal(o);
    for (cl_event w : cmd.waits) release_internal(w);
    cmd.work = nullptr;

    lock.lock();
    q->running = false;
    bool idle = q->pending.empty();
    lock.unlock();
    // The event's callbacks may enqueue into this queue again: they run
    // after the queue is marked idle.
    set_status(e, result == CL_SUCCESS ? CL_COMPLETE : result);
    release_internal(e);
    if (idle) q->idle.notify_all();
  }
}

// Returns at once for a finished event, and for an error as well as for success. A user event
// whose status is not set keeps the caller blocked.
void wait_for(cl_event e) {
  std::unique_lock<std::mutex> lock(e->mutex);
  e->changed.wait(lock, [&] { return e->status.load(std::memory_order_acquire) <= CL_COMPLETE; });
}

}  // namespace

// Count and pointer must agree: 0 with null and 2 with a list pass, while 0 with a list and 2 with
// null fail. A null context skips the context comparison.
cl_int check_wait_list(cl_context context, cl_uint num_events, const cl_event* wait_list) {
  if ((num_events == 0) != (wait_list == nullptr)) return CL_INVALID_EVENT_WAIT_LIST;
  for (cl_uint i = 0; i < num_events; ++i) {
    if (!known_event(wait_list[i])) return CL_INVALID_EVENT_WAIT_LIST;
    if (context && wait_list[i]->context != context) return CL_INVALID_CONTEXT;
  }
  return CL_SUCCESS;
}

// Checks the wait list, builds the command with references to all it needs, queues it and then
// tries to run it on this thread. Those references last until drain has run the command, so the
// caller may release its own handles as soon as this returns.
cl_int enqueue(cl_command_queue q, cl_command_type type, cl_uint num_events, const cl_event* wait_list,
               cl_event* event_out, bool blocking, std::vector<Object*> held, std::function<cl_int()> work) {
  cl_int st = check_wait_list(q->context, num_events, wait_list);
  if (st != CL_SUCCESS) return st;
  cl_event e = make_event(q->context, q, type, CL_QUEUED);
  // Taken before the command can run, because drain drops the command's reference when it
  // finishes, and the status is still read after that.
  if (blocking) retain_internal(e);
  TcCommand cmd;
  cmd.event = e;
  retain_internal(e);  // the command's reference
  for (cl_uint i = 0; i < num_events; ++i) {
    retain_internal(wait_list[i]);
    cmd.waits.push_back(wait_list[i]);
  }
  for (Object* o : held) retain_internal(o);
  cmd.held = std::move(held);
  cmd.work = std::move(work);
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->pending.push_back(std::move(cmd));
  }
  // The handle is stored before drain, since the command and its callbacks may run inside this
  // very call. Without an output pointer the API reference is given up, and the event lives on the
  // internal ones.
  if (event_out) {
    *event_out = e;
  } else {
    release_api(e);
  }
  drain(q);
  if (!blocking) return CL_SUCCESS;
  wait_for(e);
  cl_int status = e->status.load();
  release_internal(e);
  // Any negative status gives the caller this one code; the command's own error, say -5, stays
  // readable in the event.
  return status < 0 ? CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST : CL_SUCCESS;
}

// ---- Queues ---------------------------------------------------------------

cl_command_queue clCreateCommandQueue(cl_context c, cl_device_id d, cl_command_queue_properties p,
                                      cl_int* errcode_ret) {
  return make_queue(c, d, p, {}, errcode_ret);
}

cl_command_queue clCreateCommandQueueWithProperties(cl_context c, cl_device_id d, const cl_queue_properties* props,
                                                    cl_int* errcode_ret) {
  std::vector<cl_queue_properties> array;
  cl_command_queue_properties p = 0;
  bool has_size = false;
  // The callback returns true for the keys it accepts. The size value itself is not kept here,
  // only the fact that it was given.
  cl_int st = copy_properties(props, array, CL_INVALID_VALUE, [&](cl_queue_properties key, cl_queue_properties v) {
    if (key == CL_QUEUE_PROPERTIES) return p = v, true;
    if (key == CL_QUEUE_SIZE) return has_size = true;
    return false;
  });
  // A size without the on-device flag gives CL_INVALID_VALUE here; with the flag it passes this
  // line and make_queue refuses the queue with CL_INVALID_QUEUE_PROPERTIES.
  if (st == CL_SUCCESS && has_size && !(p & CL_QUEUE_ON_DEVICE)) st = CL_INVALID_VALUE;
  if (st != CL_SUCCESS) {
    // The context and device errors come first.
    if (!valid(c, Kind::context))
      st = CL_INVALID_CONTEXT;
    else if (!valid(d, Kind::device))
      st = CL_INVALID_DEVICE;
    return set_error(errcode_ret, st), nullptr;
  }
  return make_queue(c, d, p, std::move(array), errcode_ret);
}

cl_int clRetainCommandQueue(cl_command_queue q) { return retain_handle(q, Kind::queue, CL_INVALID_COMMAND_QUEUE); }

// A queue released with commands still waiting is kept by their events
// until they have run (the implicit flush leaves them queued).
cl_int clReleaseCommandQueue(cl_command_queue q) { return release_handle(q, Kind::queue, CL_INVALID_COMMAND_QUEUE); }

void destroy_queue(cl_command_queue q) {
  // Read before the delete. The context is released last, as this may be its final reference.
  cl_context c = q->context;
  delete q;
  release_internal(c);
}

cl_int clGetCommandQueueInfo(cl_command_queue q, cl_command_queue_info param, size_t size, void* value,
                             size_t* size_ret) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  switch (param) {
    case CL_QUEUE_CONTEXT: return answer_value(size, value, size_ret, q->context);
    case CL_QUEUE_DEVICE: return answer_value(size, value, size_ret, q->device);
    // Reports only the API count; references held by events and waiter lists do not show.
    case CL_QUEUE_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, q->api_refs.load());
    case CL_QUEUE_PROPERTIES: return answer_value(size, value, size_ret, q->properties);
    case CL_QUEUE_PROPERTIES_ARRAY: return answer_array(size, value, size_ret, q->properties_array);
    case CL_QUEUE_DEVICE_DEFAULT: return answer_value<cl_command_queue>(size, value, size_ret, nullptr);
    case CL_QUEUE_SIZE: return CL_INVALID_COMMAND_QUEUE;  // only device queues have a size
  }
  return CL_INVALID_VALUE;
}

cl_int clSetCommandQueueProperty(cl_command_queue q, cl_command_queue_properties, cl_bool,
                                 cl_command_queue_properties*) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return CL_INVALID_OPERATION;  // deprecated in OpenCL 1.1; properties are fixed at creation
}

cl_int clFlush(cl_command_queue q) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return CL_SUCCESS;
}

cl_int clFinish(cl_command_queue q) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  // Runs whatever is ready on this thread first. What remains is either being run by another
  // thread or blocked on an event that has to be completed elsewhere.
  drain(q);
  std::unique_lock<std::mutex> lock(q->mutex);
  // Both parts are needed: a command that is executing has already left pending.
  q->idle.wait(lock, [&] { return q->pending.empty() && !q->running; });
  return CL_SUCCESS;
}

// ---- Markers and barriers ---------------------------------------------------
// Commands run in order, so a marker or barrier is a command without work.

cl_int clEnqueueMarkerWithWaitList(cl_command_queue q, cl_uint n, const cl_event* list, cl_event* event) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return enqueue(q, CL_COMMAND_MARKER, n, list, event, false, {}, nullptr);
}

cl_int clEnqueueBarrierWithWaitList(cl_command_queue q, cl_uint n, const cl_event* list, cl_event* event) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return enqueue(q, CL_COMMAND_BARRIER, n, list, event, false, {}, nullptr);
}

cl_int clEnqueueMarker(cl_command_queue q, cl_event* event) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  if (!event) return CL_INVALID_VALUE;
  return enqueue(q, CL_COMMAND_MARKER, 0, nullptr, event, false, {}, nullptr);
}

cl_int clEnqueueBarrier(cl_command_queue q) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  return enqueue(q, CL_COMMAND_BARRIER, 0, nullptr, nullptr, false, {}, nullptr);
}

cl_int clEnqueueWaitForEvents(cl_command_queue q, cl_uint n, const cl_event* list) {
  if (!valid(q, Kind::queue)) return CL_INVALID_COMMAND_QUEUE;
  if (n == 0 || !list) return CL_INVALID_VALUE;
  // Checked here so that a bad handle gives CL_INVALID_EVENT; check_wait_list would report
  // CL_INVALID_EVENT_WAIT_LIST. The call itself does not wait, it only queues a barrier.
  for (cl_uint i = 0; i < n; ++i)
    if (!known_event(list[i])) return CL_INVALID_EVENT;
  return enqueue(q, CL_COMMAND_BARRIER, n, list, nullptr, false, {}, nullptr);
}

// ---- Events -----------------------------------------------------------------

cl_int clWaitForEvents(cl_uint n, const cl_event* list) {
  if (n == 0 || !list) return CL_INVALID_VALUE;
  // The whole list is checked before the first wait, so a bad entry is reported without blocking.
  for (cl_uint i = 0; i < n; ++i) {
    if (!known_event(list[i])) return CL_INVALID_EVENT;
    if (list[i]->context != list[0]->context) return CL_INVALID_CONTEXT;
  }
  bool failed = false;
  // A failed event does not end the loop: the call returns only after all the events have
  // finished, whatever their order.
  for (cl_uint i = 0; i < n; ++i) {
    wait_for(list[i]);
    if (list[i]->status.load() < 0) failed = true;
  }
  return failed ? CL_EXEC_STATUS_ERROR_FOR_EVENTS_IN_WAIT_LIST : CL_SUCCESS;
}

cl_int clGetEventInfo(cl_event e, cl_event_info param, size_t size, void* value, size_t* size_ret) {
  if (!known_event(e)) return CL_INVALID_EVENT;
  switch (param) {
    case CL_EVENT_COMMAND_QUEUE: return answer_value(size, value, size_ret, e->queue);
    case CL_EVENT_CONTEXT: return answer_value(size, value, size_ret, e->context);
    case CL_EVENT_COMMAND_TYPE: return answer_value(size, value, size_ret, e->command_type);
    case CL_EVENT_COMMAND_EXECUTION_STATUS: return answer_value<cl_int>(size, value, size_ret, e->status.load());
    case CL_EVENT_REFERENCE_COUNT: return answer_value<cl_uint>(size, value, size_ret, e->api_refs.load());
  }
  return CL_INVALID_VALUE;
}

cl_int clRetainEvent(cl_event e) { return retain_handle(e, Kind::event, CL_INVALID_EVENT); }
cl_int clReleaseEvent(cl_event e) { return release_handle(e, Kind::event, CL_INVALID_EVENT); }

void destroy_event(cl_event e) {
  cl_context c = e->context;
  cl_command_queue q = e->queue;
  // Entries still listed carry the references drain took, so they are moved out before the delete
  // and released one by one.
  std::vector<cl_command_queue> waiters = std::move(e->waiters);
  delete e;
  for (cl_command_queue w : waiters) release_internal(w);
  if (q) release_internal(q);
  release_internal(c);
}

cl_int clGetEventProfilingInfo(cl_event e, cl_profiling_info param, size_t size, void* value, size_t* size_ret) {
  if (!known_event(e)) return CL_INVALID_EVENT;
  // User events have no queue and so no times, and a command that ended with an error has none to
  // report either. The end time is written before CL_COMPLETE is stored, so it is in place once
  // that status is seen.
  if (!e->queue || !(e->queue->properties & CL_QUEUE_PROFILING_ENABLE) || e->status.load() != CL_COMPLETE)
    return CL_PROFILING_INFO_NOT_AVAILABLE;
  switch (param) {
    case CL_PROFILING_COMMAND_QUEUED: return answer_value(size, value, size_ret, e->queued);
    case CL_PROFILING_COMMAND_SUBMIT: return answer_value(size, value, size_ret, e->submit);
    case CL_PROFILING_COMMAND_START: return answer_value(size, value, size_ret, e->start);
    case CL_PROFILING_COMMAND_END:
    case CL_PROFILING_COMMAND_COMPLETE: return answer_value(size, value, size_ret, e->end);
  }
  return CL_INVALID_VALUE;
}

cl_int clSetEventCallback(cl_event e, cl_int type, void(CL_CALLBACK* fn)(cl_event, cl_int, void*), void* user_data) {
  if (!known_event(e)) return CL_INVALID_EVENT;
  if (!fn || (type != CL_SUBMITTED && type != CL_RUNNING && type != CL_COMPLETE)) return CL_INVALID_VALUE;
  cl_int now;
  {
    // Check and registration share one lock with the status store in set_status, so a callback is
    // either stored in time for it or called below, never both and never neither.
    std::lock_guard<std::mutex> lock(e->mutex);
    now = e->status.load();
    if (now > type) {
      e->callbacks.push_back({type, fn, user_data});
      return CL_SUCCESS;
    }
  }
  // The state was already reached, so the callback runs on the calling thread, after the lock is
  // released. Registering for 2 when the status is 1 calls it with 2.
  fn(e, now < 0 ? now : type, user_data);
  return CL_SUCCESS;
}

cl_event clCreateUserEvent(cl_context c, cl_int* errcode_ret) {
  if (!valid(c, Kind::context)) return set_error(errcode_ret, CL_INVALID_CONTEXT), nullptr;
  set_error(errcode_ret, CL_SUCCESS);
  // Starts as submitted and stays there until clSetUserEventStatus, so a callback for CL_SUBMITTED
  // runs at once.
  return make_event(c, nullptr, CL_COMMAND_USER, CL_SUBMITTED);
}

cl_int clSetUserEventStatus(cl_event e, cl_int status) {
  if (!known_event(e) || e->command_type != CL_COMMAND_USER || e->queue) return CL_INVALID_EVENT;
  if (status > CL_COMPLETE) return CL_INVALID_VALUE;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    // The flag, not the status, decides who comes first: the status changes only after this lock
    // is released, and a second caller in between must already be refused.
    if (e->user_status_set) return CL_INVALID_OPERATION;  // set once
    e->user_status_set = true;
  }
  e->start = e->end = now_ns();
  // Takes the event's mutex itself, so the block above has to end first. Callbacks and the
  // commands this releases in idle queues run on this thread before the call returns.
  set_status(e, status);
  return CL_SUCCESS;
}

}  // namespace tc_icd
