-- The plug-in in a real Ardour session, run by ardour_session_test.sh through ardour7-lua
-- (Ardour's headless Lua interpreter) on the "None (Dummy)" backend, whose "Sine Wave"
-- device gives each capture port a sine of its own, at a frequency chosen anew each run.
--
--   session.lua SESSION-FOLDER PLUGIN-URI PRESET-COUNT CHECK...
--
-- A track with a zero-crossing counter (frequency_counter.lua) measures the sines of the
-- capture ports first. Then a stereo and a mono track get the plug-in, and the
-- peaks before and after it are compared for each CHECK: "defaults" (no change), or
-- LABEL=CUTOFF=ORDER, a preset applied through Ardour's preset interface whose low cut
-- must take 10 log10(1 + (fc/f)^(2N)) dB off the peak of a sine of frequency f.
--
-- Prints "ok ..." or "FAIL ..." per check, then "done".

local folder, uri, preset_count = arg[1], arg[2], tonumber(arg[3])
local failures = 0

local function check(condition, text)
	print((condition and "ok " or "FAIL ") .. text)
	if not condition then failures = failures + 1 end
end

local function start_session()
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	assert(backend, "no Dummy backend")
	assert(backend:set_device_name("Sine Wave") == 0, "no Sine Wave device")
	assert(backend:set_sample_rate(48000) == 0, "48 kHz refused")
	assert(AudioEngine:start(false) == 0, "the engine did not start")
	assert(create_session(folder, "sublane", 48000), "no session")
end

-- A track fed from the given capture ports, listening to its input whether rolling or not.
local function new_track(name, ports)
	local track = Session:new_audio_track(#ports, #ports, nil, 1, name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false):front()
	assert(track, "no track " .. name)
	for c = 1, #ports do
		track:input():audio(c - 1):disconnect_all()
		assert(track:input():audio(c - 1):connect("system:capture_" .. ports[c]) == 0, "no capture port " .. ports[c])
	end
	track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
	return track
end

local function roll()
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	sleep(0.5)
	check(Session:transport_rolling(), "transport rolls")
end

-- The counter's shared memory: frequencies of channels 1 to 8, then samples processed.
local counted

-- Waits until the engine has processed this much audio, counted by the frequency counter:
-- on a busy machine the engine may fall behind the clock on the wall, and the transport
-- position may jump when Ardour compensates latency.
local function run_for(seconds)
	local start = counted[9]
	local deadline = os.time() + 30
	repeat
		sleep(0.05)
	until counted[9] - start >= seconds * 48000 or os.time() > deadline
	assert(os.time() <= deadline, "the engine stands still")
end

-- Peak of each channel in dBFS at a meter point: the highest of three readings over 0.3 s
-- of audio each, since Ardour now and then resets a track's meters of its own accord
-- shortly after setting the track up, which cuts a reading short.
local function peaks(track, point, channels)
	track:set_meter_point(point)
	run_for(0.3)
	local levels = {}
	for _ = 1, 3 do
		track:peak_meter():reset_max()
		run_for(0.3)
		for c = 0, channels - 1 do
			levels[c + 1] = math.max(levels[c + 1] or -math.huge,
				track:peak_meter():meter_level(c, ARDOUR.MeterType.MeterPeak))
		end
	end
	return levels
end

start_session()

-- The generator's frequencies, measured while the transport rolls, on all eight capture
-- ports; the tracks take the two lowest, far below the top of the low cut's range.
local measure = new_track("Measure", { 1, 2, 3, 4, 5, 6, 7, 8 })
local counter = ARDOUR.LuaAPI.new_plugin(Session, "Sublane Test Frequency Counter", ARDOUR.PluginType.Lua, "")
assert(not counter:isnil(), "no frequency counter")
assert(measure:add_processor_by_index(counter, 0, nil, true) == 0, "counter not added")
counted = counter:to_insert():plugin(0):to_luaproc():shmem():to_float(0):array()
roll()
run_for(1.2) -- two windows of the counter
local ports = { 1, 2, 3, 4, 5, 6, 7, 8 }
for _, port in ipairs(ports) do
	print(string.format("frequency %d %.4f", port, counted[port]))
end
table.sort(ports, function(a, b) return counted[a] < counted[b] end)
ports = { ports[1], ports[2] }
local frequencies = { counted[ports[1]], counted[ports[2]] }
check(frequencies[1] > 0, string.format("generator measured; the tracks take capture %d (%.4f Hz) and %d (%.4f Hz)",
	ports[1], frequencies[1], ports[2], frequencies[2]))

for info in ARDOUR.LuaAPI.list_plugins():iter() do
	if info.unique_id == uri then
		local labels = {}
		for preset in info:get_presets():iter() do labels[#labels + 1] = preset.label end
		table.sort(labels)
		check(#labels == preset_count, string.format("Ardour lists %d presets (%d expected): %s",
			#labels, preset_count, table.concat(labels, ", ")))
	end
end

for _, kind in ipairs({ { name = "Stereo", channels = 2 }, { name = "Mono", channels = 1 } }) do
	local track = new_track(kind.name, { table.unpack(ports, 1, kind.channels) })
	local processor = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
	check(not processor:isnil(), kind.name .. ": the plug-in loads")
	if processor:isnil() then break end
	check(track:add_processor_by_index(processor, 0, nil, true) == 0, kind.name .. ": inserted before the fader")
	local plugin = processor:to_insert():plugin(0)
	run_for(1) -- Ardour settles the new route and the plug-in's latency

	for i = 4, #arg do
		local label, cutoff, order = arg[i]:match("^(.+)=([%d.]+)=(%d+)$")
		if arg[i] ~= "defaults" then
			local preset = plugin:preset_by_label(label)
			check(preset ~= nil, kind.name .. ": Ardour has the preset " .. label)
			if preset == nil then break end
			check(plugin:load_preset(preset), kind.name .. ": Ardour applies " .. label)
		end

		local before = peaks(track, ARDOUR.MeterPoint.MeterInput, kind.channels)
		local after = peaks(track, ARDOUR.MeterPoint.MeterPreFader, kind.channels)
		for c = 1, kind.channels do
			local f = frequencies[c]
			local expected = 0
			if label then
				expected = 10 * math.log((tonumber(cutoff) / f) ^ (2 * tonumber(order)) + 1, 10)
			end
			-- A sine far above the cut would pass whether or not the preset was applied.
			if label then
				check(expected >= 3, string.format("%s %s: the sine of channel %d (%.2f Hz) lies below the cut",
					kind.name, label, c, f))
			end
			local drop = before[c] - after[c]
			check(math.abs(drop - expected) <= 0.1 and before[c] > -40,
				string.format("%s %s, channel %d (%.2f Hz): %.2f dBFS before, %.2f after, drop %.3f dB, expected %.3f",
					kind.name, label or "defaults", c, f, before[c], after[c], drop, expected))
		end
	end
end

-- The figures above hold only if the sines kept their frequencies all along.
local final = { counted[ports[1]], counted[ports[2]] }
check(math.abs(final[1] - frequencies[1]) < 0.01 and math.abs(final[2] - frequencies[2]) < 0.01,
	string.format("generator unchanged: %.4f Hz, %.4f Hz at the end", final[1], final[2]))
check(Session:transport_rolling(), "transport still rolling")
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
sleep(0.3)

close_session()
print(failures == 0 and "done" or ("done, " .. failures .. " failed"))
