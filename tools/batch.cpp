/*
 * Runs a list of conversion jobs on worker threads and shows the results on the calling thread.
 * Workers claim indexes from a shared counter, convert outside the lock, then store each result
 * under it in the slot of the same index. The showing loop empties the slots from the front, so a
 * slow early job holds back the lines of later ones.
 */
#include "tools/batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "tools/messages.h"

namespace bmp2bw {
namespace {

constexpr std::chrono::milliseconds kProgressTick{100};

std::atomic<std::size_t> converted{0};

// An exception leaving a worker's thread function would end the process, so running out of memory
// becomes a failed result here.
JobResult ConvertCaught(const Job& job, const ConversionOptions& options) {
  try {
    JobResult result = Convert(job, options);
    if (result.outcome == JobOutcome::kConverted) ++converted;
    return result;
  } catch (const std::bad_alloc&) {
    // Its unfinished output is gone with the conversion; the batch goes on.
    return {JobOutcome::kFailed,
            Format(Message::kCannotWriteOutput, {job.output, SystemReason(ENOMEM)})};
  }
}

void Count(const JobResult& result, BatchCounts& counts) {
  switch (result.outcome) {
    case JobOutcome::kConverted:
      ++counts.converted;
      break;
    case JobOutcome::kSkipped:
      ++counts.skipped;
      break;
    case JobOutcome::kFailed:
      ++counts.failed;
      break;
  }
}

BatchCounts RunInOrder(const std::vector<Job>& jobs, const ConversionOptions& options,
                       Progress& progress) {
  BatchCounts counts;
  progress.Update(0);
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const JobResult result = ConvertCaught(jobs[i], options);
    Count(result, counts);
    progress.Say(result.messages);
    progress.Update(i + 1);
  }
  return counts;
}

// Workers take the next job in turn; this thread shows the results as the order allows.
class ParallelBatch {
 public:
  ParallelBatch(const std::vector<Job>& jobs, const ConversionOptions& options)
      : jobs(jobs), options(options), results(jobs.size()) {}

  // False when not one worker could be started.
  bool Start(int workers) {
    // A refused thread ends the starting; those already running still get through all the jobs,
    // since none is tied to a worker.
    for (int i = 0; i < workers; ++i) {
      try {
        threads.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return !threads.empty();
  }

  BatchCounts Show(Progress& progress) {
    BatchCounts counts;
    std::unique_lock<std::mutex> lock(guard);
    for (std::size_t shown = 0; shown < jobs.size();) {
      progress.Update(done);
      // Waiting releases guard so that workers can store results; the tick ends the wait even
      // without one, to refresh the progress.
      ready.wait_for(lock, kProgressTick, [&] { return results[shown].has_value(); });
      // If jobs 1 and 2 end before job 0, nothing is shown until slot 0 fills, then all three in
      // one go.
      while (shown < jobs.size() && results[shown].has_value()) {
        Count(*results[shown], counts);
        progress.Say(results[shown]->messages);
        results[shown].reset();
        ++shown;
      }
    }
    progress.Update(done);
    return counts;
  }

  ~ParallelBatch() {
    // Workers use the members below, so they must end before those are destroyed.
    for (std::thread& thread : threads) thread.join();
  }

 private:
  void Work() {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      JobResult result = ConvertCaught(jobs[i], options);
      const std::lock_guard<std::mutex> lock(guard);
      results[i] = std::move(result);
      ++done;
      ready.notify_one();
    }
  }

  const std::vector<Job>& jobs;
  const ConversionOptions& options;
  std::vector<std::optional<JobResult>> results;
  std::vector<std::thread> threads;
  std::atomic<std::size_t> next{0};
  // Guarded by guard, like results.
  std::size_t done = 0;
  std::mutex guard;
  std::condition_variable ready;
};

}  // namespace

std::size_t ConvertedSoFar() { return converted.load(); }

BatchCounts RunBatch(const std::vector<Job>& jobs, int workers, const ConversionOptions& options,
                     Progress& progress) {
  // Three jobs with eight workers start three threads; an empty list takes the in-order path.
  const std::size_t threads = std::min(jobs.size(), static_cast<std::size_t>(workers));
  if (threads <= 1) return RunInOrder(jobs, options, progress);
  ParallelBatch batch(jobs, options);
  // With no thread started no job was claimed, so none runs twice.
  if (!batch.Start(static_cast<int>(threads))) return RunInOrder(jobs, options, progress);
  return batch.Show(progress);
}

}  // namespace bmp2bw
