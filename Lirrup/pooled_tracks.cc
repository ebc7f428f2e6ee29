// The system writes one file on one thread at a time, so the workers spread best over a
// wave's files: the pieces of its tracks are handed out in turns (the first piece of every
// track of a group as large as the workers, then the second, and so on), and every track's
// lines come out together, in track order, right after the wave's last job, once every
// piece before it is done.
#include "pooled_tracks.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ordered_pool.h"
#include "track_pieces.h"
#include "track_sizes.h"
#include "track_writer.h"

namespace {

// A stream whose tracks the workers write: its file stays open for their positioned reads
// until the last of them is done, and holds one of the pool's stream files until then.
struct TPooledStream {
  TFile File;
  TDravelAudioHeader Header;
  TOrderedPool& Pool;

  TPooledStream(TFile file, TDravelAudioHeader header, TOrderedPool& pool)
      : File(std::move(file)), Header(std::move(header)), Pool(pool) {}
  TPooledStream(const TPooledStream&) = delete;
  TPooledStream& operator=(const TPooledStream&) = delete;
  ~TPooledStream() { FreePoolBytes(Pool, 1); }
};

struct TWaveTracks {
  std::shared_ptr<TPooledStream> Stream;
  TPayload Data;
  const TProtectedFiles* ProtectedFiles = nullptr;
  std::vector<TTrackBuffers>* Buffers = nullptr;
  std::vector<TPlannedTrack> Tracks;  // planned, not yet handed out
};

void SubmitWholeTracks(TOrderedPool& pool, TWaveTracks& wave) {
  for (TPlannedTrack& track : wave.Tracks)
    SubmitJob(pool, [stream = wave.Stream, data = wave.Data, track = std::move(track),
                     protectedFiles = wave.ProtectedFiles,
                     buffers = wave.Buffers](unsigned worker, std::vector<std::string>& lines) {
      ConvertTrack(stream->Header, data, track, *protectedFiles, (*buffers)[worker], lines);
    });
}

// Hands out the planned tracks of one wave and forgets them.
void SubmitWave(TOrderedPool& pool, TWaveTracks& wave) {
  const TDravelAudioHeader& header = wave.Stream->Header;
  std::vector<TTrackSizes> sizes(wave.Tracks.size());
  std::vector<std::vector<TTrackPiece>> pieces(wave.Tracks.size());
  size_t turns = 0;
  for (size_t i = 0; i < wave.Tracks.size(); ++i) {
    uint32_t t = wave.Tracks[i].Track;
    if (wave.Tracks[i].Known == tfNone &&
        ComputeTrackSizes(header.TrackLayouts[t], header.TrackFormats[t], sizes[i]))
      pieces[i] = CutTrack(sizes[i]);
    turns = std::max(turns, pieces[i].size());
  }
  if (turns <= 1) {
    SubmitWholeTracks(pool, wave);
    wave.Tracks.clear();
    return;
  }
  auto tracks = std::make_shared<std::vector<std::shared_ptr<TPiecedTrack>>>();
  for (size_t i = 0; i < wave.Tracks.size(); ++i) {
    auto track = std::make_shared<TPiecedTrack>();
    track->Header = &header;
    track->Data = wave.Data;
    track->Track = std::move(wave.Tracks[i]);
    track->ProtectedFiles = wave.ProtectedFiles;
    track->Sizes = sizes[i];
    track->Pieces = std::move(pieces[i]);
    track->Unfinished = track->Pieces.size();
    tracks->push_back(std::move(track));
  }
  wave.Tracks.clear();
  // A track that fails before it is written (no piece) has its lines at once.
  size_t jobs = 0;
  for (const auto& track : *tracks) {
    if (track->Pieces.empty())
      ReportTrack(header, track->Track.Track, track->Track.Known, track->Lines);
    jobs += track->Pieces.size();
  }
  // A pieced track holds its output from its first piece to its last, so the turns run over
  // groups of as many tracks as there are workers: while a group's pieces are handed out, the
  // tracks still open are the group's and those of earlier groups a worker is on, at most
  // two per worker.
  const size_t group = std::max<size_t>(1, wave.Buffers->size());
  for (size_t first = 0; first < tracks->size(); first += group) {
    const size_t end = std::min(tracks->size(), first + group);
    size_t groupTurns = 0;
    for (size_t i = first; i < end; ++i)
      groupTurns = std::max(groupTurns, (*tracks)[i]->Pieces.size());
    for (size_t turn = 0; turn < groupTurns; ++turn) {
      for (size_t i = first; i < end; ++i) {
        const std::shared_ptr<TPiecedTrack>& track = (*tracks)[i];
        if (turn >= track->Pieces.size()) continue;
        TPoolPrinted printed;
        if (--jobs == 0)
          printed = [tracks, &pool] {
            for (const auto& done : *tracks)
              for (const std::string& line : done->Lines) pool.Print(line);
          };
        SubmitJob(
            pool,
            [stream = wave.Stream, track, turn, buffers = wave.Buffers](
                unsigned worker, std::vector<std::string>&) {
              ConvertTrackPiece(*track, turn, (*buffers)[worker]);
            },
            std::move(printed));
      }
    }
  }
}

}  // namespace

void ConvertTracksOnWorkers(const TConsole& console, TFile& file, uint64_t offset,
                            uint32_t size, TDravelAudioHeader& header,
                            const TProtectedFiles& protectedFiles,
                            TStreamConverter& converter) {
  TOrderedPool& pool = *converter.Pool;
  WriteLine(console, TrackListLine(header));
  if (header.TrackCount == 0) return;
  AdmitPoolBytes(pool, 1);
  TWaveTracks wave;
  wave.Stream = std::make_shared<TPooledStream>(std::move(file), std::move(header), pool);
  wave.Data = {&wave.Stream->File, offset, size};
  wave.ProtectedFiles = &protectedFiles;
  wave.Buffers = &converter.Buffers;
  for (uint32_t t = 0; t < wave.Stream->Header.TrackCount; ++t) {
    // A track whose output is one file with an earlier output of its wave waits for that
    // wave, so the later track wins as on one thread.
    TPlannedTrack track = PlanTrack(*converter.Files, wave.Stream->Header, t);
    if (track.Known == tfNone &&
        PlanOutput(converter.Plan, {track.Output.Identity, track.Output.Folders})) {
      SubmitWave(pool, wave);
      StartWave(pool);
    }
    wave.Tracks.push_back(std::move(track));
  }
  SubmitWave(pool, wave);
}
