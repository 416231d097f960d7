-- Ardour drives the built plug-in in a real session, headless (ardour7-lua, dummy audio backend).
-- VESKAND_PHASE "create": a new session with two MIDI tracks holding Veskand. Each is silent
-- without notes and its meter moves with one. On the track "Program" a factory program is chosen
-- (VESKAND_PROGRAM); on the track "Edit" one parameter of the initial sound is changed. The
-- session is saved with every parameter value of both noted down.
-- VESKAND_PHASE "reopen": the saved session is loaded in a fresh process; both tracks must bring
-- back all of those values, and play.
local phase = os.getenv ("VESKAND_PHASE")
local folder = os.getenv ("VESKAND_SESSION_DIR")
local programName = os.getenv ("VESKAND_PROGRAM")
local expectedFile = folder .. "/expected-parameters.lua"
local name = "veskand"
local failures = 0

local function check (condition, message)
  print ((condition and "ok: " or "FAILED: ") .. message)
  if not condition then failures = failures + 1 end
end

local function finish ()
  pcall (close_session)
  AudioEngine:stop (false)
  print (failures == 0 and "all checks passed" or (failures .. " check(s) failed"))
  os.exit (failures == 0 and 0 or 1)
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy audio backend")
AudioEngine:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the audio engine did not start")
if phase == "create" then
  assert (create_session (folder, name, 48000), "the session was not created")
else
  assert (load_session (folder, name), "the saved session did not load")
end

-- A track holding the instrument, made now or found in the reopened session.
local function instrumentTrack (trackName)
  local track
  if phase == "create" then
    local info = ARDOUR.LuaAPI.new_plugin_info ("Veskand", ARDOUR.PluginType.VST3)
    check (not info:isnil (), trackName .. ": Ardour knows the plug-in from its scan")
    if info:isnil () then finish () end
    local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
    local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
    track = Session:new_midi_track (midi, stereo, true, info, nil, nil, 1, trackName,
                                    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
  else
    track = Session:route_by_name (trackName)
  end
  check (track and not track:isnil (), trackName .. ": the session has the track")
  if not track or track:isnil () then finish () end
  local instrument = track:nth_plugin (0)
  check (not instrument:isnil () and instrument:display_name () == "Veskand", trackName .. ": the track holds Veskand")
  if instrument:isnil () then finish () end
  return { name = trackName, route = track, insert = instrument, plugin = instrument:to_insert ():plugin (0) }
end

-- The loudest audio channel of the track's meter over a while, in dBFS.
local function loudestDb (t, seconds)
  local meter = t.route:peak_meter ()
  local streams = meter:input_streams ()
  local loudest = -math.huge
  for _ = 1, math.floor (seconds / 0.02) do
    ARDOUR.LuaAPI.usleep (20000)
    for c = streams:n_midi (), streams:n_total () - 1 do
      loudest = math.max (loudest, meter:meter_level (c, ARDOUR.MeterType.MeterPeak))
    end
  end
  return loudest
end

local function sendMidi (t, bytes)
  local message = C.ByteVector ()
  message:add (bytes)
  t.route:to_track ():to_midi_track ():write_immediate_event (Evoral.EventType.MIDI_EVENT, #bytes, message:to_array ())
end

-- Silent until the first note (later, the tails of echoes and reverb may still ring), then the
-- meter moves with a note.
local function playsANote (t, first)
  if first then
    local quiet = loudestDb (t, 0.5)
    check (quiet < -90, string.format ("%s: silent without notes (%.1f dBFS)", t.name, quiet))
  end
  sendMidi (t, { 0x90, 45, 110 })
  local playing = loudestDb (t, 0.8)
  sendMidi (t, { 0x80, 45, 0 })
  check (playing > -40, string.format ("%s: the meter moves with a note (%.1f dBFS)", t.name, playing))
end

local function parameterValues (t)
  local values = {}
  for i = 0, t.plugin:parameter_count () - 1 do
    values[t.plugin:parameter_label (i)] = ARDOUR.LuaAPI.get_processor_param (t.insert, i)
  end
  return values
end

local function parameterIndex (t, label)
  for i = 0, t.plugin:parameter_count () - 1 do
    if t.plugin:parameter_label (i) == label then return i end
  end
  return -1
end

local function countDifferences (a, b)
  local n = 0
  for label, value in pairs (a) do
    if b[label] == nil or math.abs (b[label] - value) > 1e-4 then n = n + 1 end
  end
  return n
end

local program = instrumentTrack ("Program")
local edit = instrumentTrack ("Edit")

if phase == "create" then
  playsANote (program, true)
  playsANote (edit, true)

  local initial = parameterValues (program)
  local preset = program.plugin:preset_by_label (programName)
  check (preset and preset.valid, "Program: the factory program \"" .. programName .. "\" is offered")
  if preset and preset.valid then program.plugin:load_preset (preset) end
  ARDOUR.LuaAPI.usleep (300000)
  local chosen = parameterValues (program)
  local moved = countDifferences (initial, chosen)
  check (moved >= 5, string.format ("Program: the program changed the sound (%d parameters moved)", moved))
  playsANote (program, false)

  local cutoff = parameterIndex (edit, "cutoff")
  check (cutoff >= 0, "Edit: the cutoff parameter is there")
  local edited = (ARDOUR.LuaAPI.get_processor_param (edit.insert, cutoff) + 0.37) % 1.0
  ARDOUR.LuaAPI.set_processor_param (edit.insert, cutoff, edited)
  ARDOUR.LuaAPI.usleep (300000)
  local held = ARDOUR.LuaAPI.get_processor_param (edit.insert, cutoff)
  check (math.abs (held - edited) < 1e-4, string.format ("Edit: the changed cutoff holds (%.4f)", held))

  check (Session:save_state ("", false, false, false, false, false) == 0, "the session is saved")
  local file = assert (io.open (expectedFile, "w"))
  file:write ("return {\n")
  for _, t in ipairs ({ program, edit }) do
    file:write (string.format ("  [%q] = {\n", t.name))
    for label, value in pairs (parameterValues (t)) do file:write (string.format ("    [%q] = %.9g,\n", label, value)) end
    file:write ("  },\n")
  end
  file:write ("}\n")
  file:close ()
else
  local expected = dofile (expectedFile)
  for _, t in ipairs ({ program, edit }) do
    local restored = parameterValues (t)
    local wrong = countDifferences (expected[t.name], restored)
    for label, value in pairs (expected[t.name]) do
      if math.abs ((restored[label] or -1) - value) > 1e-4 then
        print (string.format ("  %s %s: saved %.6f, reopened %s", t.name, label, value, tostring (restored[label])))
      end
    end
    check (wrong == 0, string.format ("%s: every parameter comes back (%d differ)", t.name, wrong))
    playsANote (t, true)
  end
  check (math.abs (parameterValues (edit)["cutoff"] - expected["Edit"]["cutoff"]) < 1e-4, "Edit: the changed cutoff comes back")
end

finish ()
