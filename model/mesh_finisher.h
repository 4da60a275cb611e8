// Finishing a modern load's meshes (normals from the smoothing groups and
// the vertex-array batches, the costly part of a large model's load) on a
// second thread while the walk reads on. The meshes come out in the order
// they were read, each exactly as finishing it on the walk's own thread
// makes it. No GL.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/model_types.h"

class MeshFinisher {
public:
    MeshFinisher() = default;
    // Stops the thread once its mesh is done; meshes not taken are dropped.
    ~MeshFinisher();
    MeshFinisher(const MeshFinisher&) = delete;
    MeshFinisher& operator=(const MeshFinisher&) = delete;

    // Takes a mesh as read, with the materials it names as they are now
    // (the walk may read more materials meanwhile). When more than one mesh
    // waits, the caller finishes one itself: the read arrays of only a few
    // meshes are held at once, however fast the walk reads.
    void add(std::unique_ptr<MeshObject> mesh, std::map<std::string, Material> materials);
    // Appends every mesh added so far to `meshes`, finished, in the order
    // added, helping with those still waiting. A failure of the thread's
    // finishing (no memory) is thrown here.
    void takeInto(std::vector<MeshObject>& meshes);

private:
    struct Job {
        std::unique_ptr<MeshObject> mesh;
        std::map<std::string, Material> materials;
        bool done = false;
    };

    // Finishes the first waiting mesh with `lock` let go meanwhile; false
    // when none waits.
    bool finishNext(std::unique_lock<std::mutex>& lock);
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;      // a deque: a job stays where it is while others are added
    std::size_t nextWaiting_ = 0;  // jobs before it are being finished or done
    std::exception_ptr failure_;
    bool stopping_ = false;
    bool threadTried_ = false;
    std::thread thread_;  // none when the system gives no thread: the caller finishes every mesh
};
