/*
 * Jobs pass through one queue that the adding thread and a single worker share, both claiming work
 * through finishNext. One mutex guards the queue, its claim index and the flags, and is released
 * only while a mesh is being finished. One condition variable signals new jobs, finished jobs and
 * stopping.
 */
#include "model/mesh_finisher.h"

#include <system_error>
#include <utility>

MeshFinisher::~MeshFinisher() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void MeshFinisher::add(std::unique_ptr<MeshObject> mesh, std::map<std::string, Material> materials) {
    std::unique_lock<std::mutex> lock(mutex_);
    jobs_.push_back({std::move(mesh), std::move(materials)});
    if (!threadTried_) {
        threadTried_ = true;
        try {
            thread_ = std::thread(&MeshFinisher::work, this);
        } catch (const std::system_error&) {
            // No second thread: every mesh is finished here, as it is added.
        }
    }
    changed_.notify_all();
    // With the worker on job 0 and job 1 waiting, adding job 2 makes two waiting, so the caller
    // finishes job 1 and leaves job 2.
    const std::size_t mostWaiting = thread_.joinable() ? 1 : 0;
    while (jobs_.size() - nextWaiting_ > mostWaiting) finishNext(lock);
}

void MeshFinisher::takeInto(std::vector<MeshObject>& meshes) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (finishNext(lock)) {
    }
    // The worker may still hold a reference to a claimed job, so the queue must not be cleared
    // before every job is done.
    changed_.wait(lock, [&] {
        for (const Job& job : jobs_)
            if (!job.done) return false;
        return true;
    });
    if (failure_) {
        const std::exception_ptr failure = std::exchange(failure_, nullptr);
        jobs_.clear();
        nextWaiting_ = 0;
        std::rethrow_exception(failure);
    }
    for (Job& job : jobs_) meshes.push_back(std::move(*job.mesh));
    jobs_.clear();
    nextWaiting_ = 0;
}

bool MeshFinisher::finishNext(std::unique_lock<std::mutex>& lock) {
    if (nextWaiting_ == jobs_.size()) return false;
    // Claiming by index under the lock keeps two threads from taking the same job.
    Job& job = jobs_[nextWaiting_++];
    lock.unlock();
    std::exception_ptr failed;
    try {
        job.mesh->finishMesh(job.materials);
    } catch (...) {
        failed = std::current_exception();
    }
    lock.lock();
    // Set after a failure too, or takeInto would wait forever.
    job.done = true;
    if (failed && !failure_) failure_ = failed;
    changed_.notify_all();
    return true;
}

void MeshFinisher::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || nextWaiting_ < jobs_.size(); });
        if (stopping_) return;
        finishNext(lock);
    }
}
