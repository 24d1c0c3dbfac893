ardour {
	["type"]    = "dsp",
	name        = "Sublane Test Frequency Counter",
	category    = "Utility",
	license     = "MIT",
	author      = "Sublane tests",
	description = [[Passes audio unchanged and measures each channel's frequency from its rising zero crossings, over windows of half a second. Shared memory holds the last window's figure for channels 1 to 8, then the number of samples processed.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local rate = 48000
local channels = {}

function dsp_init (sample_rate)
	rate = sample_rate
	self:shmem ():allocate (9)
	self:shmem ():clear ()
end

function dsp_run (ins, outs, n_samples)
	local shared = self:shmem ():to_float (0):array ()
	shared[9] = shared[9] + n_samples
	for c = 1, #ins do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
		local s = channels[c] or { count = 0, first = 0, last = 0, previous = 0, position = 0 }
		channels[c] = s
		local a = ins[c]:array ()
		for i = 1, n_samples do
			local x = a[i]
			if s.previous < 0 and x >= 0 then
				-- between the previous sample and this one, found by linear interpolation
				local t = s.position + i - 2 + s.previous / (s.previous - x)
				if s.count == 0 then s.first = t end
				s.last = t
				s.count = s.count + 1
			end
			s.previous = x
		end
		s.position = s.position + n_samples
		if s.position - s.first >= rate / 2 and s.count > 1 then
			if c <= 8 then shared[c] = (s.count - 1) * rate / (s.last - s.first) end
			s.count = 0
		end
	end
end
